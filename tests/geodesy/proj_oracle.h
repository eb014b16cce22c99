#pragma once
// A PROJ operation built from a PROJ string, as an independent reference for the geodetic functions.

#include <proj.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace vermalto::testing {

// Numbers for PROJ strings with all 17 digits, so the oracle sees exactly our ellipsoid.
inline std::string Exact(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

class ProjOracle {
  public:
    explicit ProjOracle(const std::string& definition)
        : context_(proj_context_create()), pj_(proj_create(context_, definition.c_str())) {
        if (!pj_) {
            proj_context_destroy(context_);
            throw std::runtime_error("PROJ refused: " + definition);
        }
    }
    ~ProjOracle() {
        proj_destroy(pj_);
        proj_context_destroy(context_);
    }
    ProjOracle(const ProjOracle&) = delete;
    ProjOracle& operator=(const ProjOracle&) = delete;

    PJ_COORD Forward(double a, double b, double c = 0) const { return Run(PJ_FWD, a, b, c); }
    PJ_COORD Inverse(double a, double b, double c = 0) const { return Run(PJ_INV, a, b, c); }

  private:
    PJ_COORD Run(PJ_DIRECTION direction, double a, double b, double c) const {
        return proj_trans(pj_, direction, proj_coord(a, b, c, 0));
    }
    PJ_CONTEXT* context_;
    PJ* pj_;
};

}  // namespace vermalto::testing
