#pragma once
// The one application object of a test program: created on first use, destroyed when the tests end (inside
// the test run, before the program's exit handlers tear down Qt's own globals), so nothing leaks. Widget
// tests call TestApp() before they make a widget; tests run offscreen under ctest.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace vermalto {

class TestAppEnvironment : public ::testing::Environment {
  public:
    static QApplication& App() {
        if (!app_) {
            static int argc = 1;
            static char name[] = "vermalto_test";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QApplication>(argc, argv);
        }
        return *app_;
    }
    void TearDown() override {
        if (!app_) return;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // what tests left to deleteLater
        app_.reset();
    }

  private:
    static inline std::unique_ptr<QApplication> app_;
};

// Registered once per test program; gtest owns the environment.
inline ::testing::Environment* const kTestAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestAppEnvironment);

inline QApplication& TestApp() {
    return TestAppEnvironment::App();
}

}  // namespace vermalto
