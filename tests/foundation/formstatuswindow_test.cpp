#include "foundation/formstatuswindow.h"

#include "base/services.h"
#include "foundation/busy.h"
#include "foundation/maincontrols.h"
#include "tests/support/testapp.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

namespace vermalto {
namespace {

TEST(FormStatusWindow, DrawsTheBarOffscreen) {
    TestApp();
    ScriptedServices services;
    ServicesScope scope(services);
    MainWindowControls controls;
    ProgressDisplay progress;
    progress.createView = CreateFormStatusWindow;

    StatusAnzeigen(controls, progress);
    auto* window = dynamic_cast<QWidget*>(progress.LoadedFormStatus()->View());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Status"));

    ZeigeFortschritt(progress, 50, 0, 100, true, QStringLiteral(" Zeilen eingelesen..."));
    EXPECT_TRUE(window->isVisible());
    const auto labels = window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("50% von 100 Zeilen eingelesen..."));
    EXPECT_TRUE(labels[0]->font().bold());
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Bitte haben Sie einen Augenblick Geduld..."));

    // The bar: green over the left half, white beyond.
    QWidget* bar = nullptr;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(child)) bar = child;
    }
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->grab().toImage();
    const int y = image.height() / 2;
    EXPECT_EQ(image.pixelColor(2, y), QColor(6, 176, 37));
    EXPECT_EQ(image.pixelColor(image.width() / 2 - 2, y), QColor(6, 176, 37));
    EXPECT_EQ(image.pixelColor(image.width() / 2 + 2, y), QColor(255, 255, 255));

    StatusSchliessen(controls, progress);
    EXPECT_EQ(progress.LoadedFormStatus(), nullptr);
}

TEST(FormStatusWindow, WithoutAViewOnlyTheLogicForm) {
    ScriptedServices services;
    ServicesScope scope(services);
    MainWindowControls controls;
    ProgressDisplay progress;
    StatusAnzeigen(controls, progress);
    ASSERT_NE(progress.LoadedFormStatus(), nullptr);
    EXPECT_EQ(progress.LoadedFormStatus()->View(), nullptr);
    StatusSchliessen(controls, progress);
    EXPECT_EQ(progress.LoadedFormStatus(), nullptr);
}

}  // namespace
}  // namespace vermalto
