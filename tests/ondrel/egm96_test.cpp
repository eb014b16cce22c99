// The shipped EGM96 window against PROJ's own reading of the global EGM96 grid it was cut from.

#include "ondrel/constants.h"
#include "ondrel/grid.h"
#include "ondrel/interpolation.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <memory>
#include <numbers>

namespace ondrel {
namespace {

// PROJ's bilinear geoid height from egm96_15.gtx (Debian's proj-data).
class ProjGeoid {
  public:
    ProjGeoid()
        : context_(proj_context_create(), proj_context_destroy),
          shift_(proj_create(context_.get(), "+proj=vgridshift +grids=egm96_15.gtx +multiplier=1"),
                 proj_destroy) {}
    bool ready() const { return shift_ != nullptr; }
    double at(double latitude, double longitude) const {
        const PJ_COORD in =
            proj_coord(longitude * std::numbers::pi / 180.0, latitude * std::numbers::pi / 180.0, 0.0, 0.0);
        return proj_trans(shift_.get(), PJ_FWD, in).lpz.z;
    }

  private:
    std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context_;
    std::unique_ptr<PJ, decltype(&proj_destroy)> shift_;
};

class OndrelEgm96 : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(proj.ready()) << "PROJ cannot open egm96_15.gtx (package proj-data)";
    }
    // Straight from degrees, so that positions on the bounds stay exactly on them.
    double ondrel(double latitude, double longitude) const {
        return interpolateUndulation(grid, latitude * kInvRho, latitude, longitude);
    }
    bool isEdgeCell(int row, int column) const {
        return row == 1 || column == 1 || row == grid.nodeRows() - 1 || column == grid.nodeColumns() - 1;
    }

    const GeoidGrid grid = GeoidGrid::load(std::filesystem::path(VERMALTO_SOURCE_DIR) /
                                           "data/Vermalto-Datenbanken/EGM96_Deutschland.ogr");
    const ProjGeoid proj;
};

TEST_F(OndrelEgm96, NodesAgreeToATenthOfAMillimetre) {
    for (int r = 1; r <= grid.nodeRows(); ++r) {
        for (int c = 1; c <= grid.nodeColumns(); ++c) {
            const double latitude = 56.0 - (r - 1) * 0.25, longitude = 5.0 + (c - 1) * 0.25;
            // Stored in tenths of a millimetre: half a unit of rounding, and a little for PROJ's floats.
            EXPECT_NEAR(ondrel(latitude, longitude), proj.at(latitude, longitude), 0.00006)
                << latitude << "," << longitude;
        }
    }
}

TEST_F(OndrelEgm96, CellCentresAgreeWithPlainBilinear) {
    for (int r = 1; r < grid.nodeRows(); ++r) {
        for (int c = 1; c < grid.nodeColumns(); ++c) {
            const double latitude = 56.0 - r * 0.25 + 0.125, longitude = 5.0 + (c - 1) * 0.25 + 0.125;
            // PROJ interpolates bilinearly: the outermost ring of cells must agree to rounding. Inside, the
            // bicubic follows the curvature of the surface; over this window it departs from the bilinear
            // value by 0.12 m at most.
            EXPECT_NEAR(ondrel(latitude, longitude), proj.at(latitude, longitude),
                        isEdgeCell(r, c) ? 0.0001 : 0.15)
                << latitude << "," << longitude;
        }
    }
}

}  // namespace
}  // namespace ondrel
