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

// The progress window's bar: its one child that is no label.
QWidget* ProgressBarOf(QWidget& window) {
    QWidget* bar = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(child)) bar = child;
    }
    return bar;
}

// The progress window loaded with its on-screen view, the services scripted.
class FormStatusWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        progress.createView = CreateFormStatusWindow;
        StatusAnzeigen(controls, progress);
        window = dynamic_cast<QWidget*>(progress.LoadedFormStatus()->View());
        ASSERT_NE(window, nullptr);
    }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    ProgressDisplay progress;
    QWidget* window = nullptr;
};

TEST_F(FormStatusWindow, DrawsTheBarOffscreen) {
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
    QWidget* bar = ProgressBarOf(*window);
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->grab().toImage();
    const int y = image.height() / 2;
    EXPECT_EQ(image.pixelColor(2, y), QColor(6, 176, 37));
    EXPECT_EQ(image.pixelColor(image.width() / 2 - 2, y), QColor(6, 176, 37));
    EXPECT_EQ(image.pixelColor(image.width() / 2 + 2, y), QColor(255, 255, 255));

    StatusSchliessen(controls, progress);
    EXPECT_EQ(progress.LoadedFormStatus(), nullptr);
}

// The width of the green bar from the left edge, in pixels.
int GreenWidth(const QImage& image) {
    const int y = image.height() / 2;
    int x = 0;
    while (x < image.width() && image.pixelColor(x, y) == QColor(6, 176, 37))
        ++x;
    return x;
}

// An import with a quasigeoid model runs several phases in one progress window, each from its first percent
// to its last: in every phase the bar shows the percentage that its text says.
TEST_F(FormStatusWindow, BarShowsThePercentageOfItsTextInEveryPhase) {
    QWidget* bar = ProgressBarOf(*window);
    ASSERT_NE(bar, nullptr);
    const QLabel* text = window->findChildren<QLabel*>().front();

    struct Phase {
        const char* text;
        int records;
        int stopAt;  // the record at which the bar is looked at
    };
    const Phase kPhases[] = {
        {" Zeilen eingelesen...", 400, 400},
        {" Zeilen, Daten bereitstellen...", 400, 252},
        {" Zeilen, Daten bereitstellen...", 400, 400},
        {" Zeilen, Geoidundulation zuordnen...", 400, 288},
        {" Zeilen, Geoidundulation zuordnen...", 400, 400},
        {" Zeilen exportiert...", 600, 599},  // ends one short of its maximum
        {" Höhen berechnet...", 200, 3},
    };
    int from = 1;
    for (const Phase& phase : kPhases) {
        const QString phaseText = QString::fromUtf8(phase.text);
        for (int i = from; i <= phase.stopAt; ++i)
            ZeigeFortschritt(progress, i, 0, phase.records, true, phaseText);
        from = phase.stopAt == phase.records || phase.stopAt == phase.records - 1 ? 1 : phase.stopAt + 1;
        const int percent = text->text().section(u'%', 0, 0).toInt();
        ASSERT_TRUE(text->text().endsWith(phaseText)) << text->text().toStdString();
        EXPECT_NEAR(GreenWidth(bar->grab().toImage()), bar->width() * percent / 100.0, 1.0)
            << text->text().toStdString();
    }
    StatusSchliessen(controls, progress);
}

TEST(FormStatusLogic, WithoutAViewOnlyTheLogicForm) {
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
