#include "mainwindow/window.h"

#include "foundation/formstatuswindow.h"
#include "platform/grid/gridview.h"
#include "platform/ui/views.h"
#include "pointfiles/exportdialogwindow.h"
#include "pointfiles/startdatawindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

namespace vermalto {

namespace {

// The status-bar panels of the label "Status" and of the import file's name.
constexpr int kStatusLabelPanel = 1;
constexpr int kImportFilePanel = 2;

// The point grid's column widths (twips) were chosen for a font whose digits are this many pixels wide.
constexpr double kDesignDigitPixels = 6.0;

// The factor by which a font with wider digits needs those widths wider, so that a coordinate of eight
// digits before the point and four after it fits its column; never below 1.
double DesignFontScale(const QFontMetrics& metrics) {
    return std::max(1.0, metrics.horizontalAdvance(u'0') / kDesignDigitPixels);
}

// The help button's picture: a white question mark on a blue disc.
QIcon HelpIcon() {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1F, 0x5F, 0xA8));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 18, 18);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    return QIcon(pixmap);
}

}  // namespace

QIcon ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1F, 0x5F, 0xA8));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(1, 1, 30, 30, 5, 5);
    painter.setPen(QPen(Qt::white, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(16, 16), 9, 9);
    painter.drawLine(QPointF(16, 4), QPointF(16, 28));
    painter.drawLine(QPointF(4, 16), QPointF(28, 16));
    return QIcon(pixmap);
}

FormLumetraWindow::FormLumetraWindow(FormLumetra& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName(QStringLiteral("FormLumetra"));
    setWindowIcon(ProgramIcon());
    // The design measures are made for a small dialog font.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8.5);
    setFont(dialogFont);
    form_.Controls().measureText = [this](const QString& text) {
        return fontMetrics().horizontalAdvance(text);
    };
    form_.State().progress.createView = [this](FormStatus& status) {
        return CreateFormStatusWindowOver(status, this);
    };
    form_.showExportDialog = ExportDialogShower(this);
    form_.showStartDataDialog = StartDataShowModal(this);
    form_.onWindowChanged = [this] {
        setWindowTitle(form_.Caption());
        setEnabled(form_.Enabled());
    };
    form_.onUnloadWindows = [this] {
        // Every other window of the program first, the main window last.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != this && window->isVisible()) window->close();
        }
        if (!closing_) close();
    };
    setWindowTitle(form_.Caption());
    BuildViews();
    resize(TwipsToPixels(kReferenceWidth), TwipsToPixels(kReferenceHeight));
}

FormLumetraWindow::~FormLumetraWindow() {
    form_.Controls().measureText = ApplicationTextWidth;
    form_.State().progress.createView = nullptr;
    form_.showExportDialog = nullptr;
    form_.showStartDataDialog = nullptr;
    form_.onWindowChanged = nullptr;
    form_.onUnloadWindows = nullptr;
}

void FormLumetraWindow::BuildViews() {
    MainWindowControls& f = form_.Controls();
    toolbar_ = AddView<ToolbarView>(f.Coolbar2, *this);
    if (auto* helpButton = qobject_cast<QToolButton*>(toolbar_->ButtonWidget(QStringLiteral("btnHilfe")))) {
        helpButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        helpButton->setIcon(HelpIcon());
    }

    auto* optionPanel = AddView<FrameView>(f.sevFrameOptionen, *this);
    optionPanel->setFlat(true);
    AddView<CommandButtonView>(f.cmdAuswahlImport, *optionPanel);
    AddView<CommandButtonView>(f.cmdAuswahlExport, *optionPanel);
    AddView<CommandButtonView>(f.cmdTrafoStart, *optionPanel);

    auto* systemFrame = AddView<FrameView>(f.frameSystem, *optionPanel);
    for (int i = 0; i < f.Startsys.Count(); ++i)
        AddView<OptionButtonView>(f.Startsys[i], *systemFrame);
    AddView<ComboBoxView>(f.cmbStartsys, *systemFrame);
    AddView<ComboBoxView>(f.cmbStartZone, *systemFrame);
    AddView<LabelView>(f.lblNaeherungshoehe, *systemFrame);
    AddView<TextBoxView>(f.orthoNaeherungshoehe, *systemFrame);
    AddView<LabelView>(f.lblNaeherungshoeheEinheit, *systemFrame);
    auto* mappingFrame = AddView<FrameView>(f.frameAbbildung, *systemFrame);
    for (int i = 0; i < f.StartAbbildung.Count(); ++i)
        AddView<OptionButtonView>(f.StartAbbildung[i], *mappingFrame);

    auto* zoneFrame = AddView<FrameView>(f.frameZone, *optionPanel);
    AddView<OptionButtonView>(f.BtZoneStart, *zoneFrame);
    AddView<OptionButtonView>(f.BtZoneZiel, *zoneFrame);
    AddView<ComboBoxView>(f.zielZone, *zoneFrame);
    AddView<CommandButtonView>(f.cmdZoneAendern, *zoneFrame);
    AddView<CheckBoxView>(f.chkZoneIndividuell, *zoneFrame);

    auto* transformationFrame = AddView<FrameView>(f.frameParaTrafo, *optionPanel);
    auto* typeFrame = AddView<FrameView>(f.frameAuswParaTrafo, *transformationFrame);
    for (int i = 0; i < f.AuswahlTrafoTyp.Count(); ++i)
        AddView<OptionButtonView>(f.AuswahlTrafoTyp[i], *typeFrame);
    auto* geoidFrame = AddView<FrameView>(f.frameGeoidModell, *transformationFrame);
    AddView<LabelView>(f.lblGeoidmodell, *geoidFrame);
    AddView<ComboBoxView>(f.cmbGeoidmodell, *geoidFrame);
    AddView<CheckBoxView>(f.chkUndulationMinus, *geoidFrame);
    auto* directionFrame = AddView<FrameView>(f.frameParaTrafoHinRueck, *transformationFrame);
    AddView<ComboBoxView>(f.ComboTrafoPara, *directionFrame);
    AddView<LabelView>(f.lblTrafoParaStart, *directionFrame);
    AddView<TextBoxView>(f.txtTrafoParaStart, *directionFrame);
    AddView<LabelView>(f.lblTrafoParaZiel, *directionFrame);
    AddView<TextBoxView>(f.txtTrafoParaZiel, *directionFrame);
    for (int i = 0; i < f.AuswahlTrafoRichtung.Count(); ++i)
        AddView<OptionButtonView>(f.AuswahlTrafoRichtung[i], *directionFrame);

    tabStrip_ = AddView<TabStripView>(f.sevTabStrip1, *this);
    const auto grids = f.TabGrids();
    for (std::size_t i = 0; i < grids.size(); ++i)
        grids_.push_back(AddView<GridView>(*grids[i], *tabStrip_->Page(static_cast<int>(i) + 1)));
    // The catalogue grids fit their columns to their captions in the window's font; the point grid's widths
    // are the design's.
    if (GridView* points = ViewOf(f.GridKooDb)) points->SetWidthScale(DesignFontScale(points->fontMetrics()));

    statusBar_ = AddView<StatusBarView>(f.xpStatusBar1, *this);
    // What the runs leave in the ten panels together needs a font as narrow as the one the design measures
    // were made for: one point smaller than the window's.
    QFont statusFont = font();
    statusFont.setPointSizeF(statusFont.pointSizeF() - 1);
    statusBar_->setFont(statusFont);
    // The import file's name, then the fixed label "Status", give way to the texts of the runs; a long list
    // of export columns gives way before both, a short text there (a count) after them. A notice does not
    // push out "Status": the label stays readable beside it.
    statusBar_->SetYieldingPanels({kImportFilePanel, kStatusLabelPanel, kReportPanel});
    statusBar_->SetPanelsKeptBesideNotices({kStatusLabelPanel});
}

GridView* FormLumetraWindow::ViewOf(const Grid& grid) const {
    for (GridView* view : grids_) {
        if (view->BoundControl() == &grid) return view;
    }
    return nullptr;
}

QWidget* FormLumetraWindow::ControlWidget(const QString& name) const {
    if (objectName() == name) return const_cast<FormLumetraWindow*>(this);
    return findChild<QWidget*>(name);
}

void FormLumetraWindow::ResizeForm() {
    WindowSize windowSize;
    const QRect frame = frameGeometry();
    windowSize.outerWidth = PixelsToTwips(frame.width());
    windowSize.outerHeight = PixelsToTwips(frame.height());
    windowSize.clientWidth = PixelsToTwips(width());
    windowSize.clientHeight = PixelsToTwips(height());
    windowSize.minimized = isMinimized();
    form_.Form_Resize(windowSize);
}

void FormLumetraWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeForm();
}

void FormLumetraWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) ResizeForm();
}

void FormLumetraWindow::closeEvent(QCloseEvent* event) {
    // A close request ends the program; it is never cancelled. The shut-down closes this window once more,
    // which must not start it again.
    event->accept();
    if (closing_) return;
    closing_ = true;
    form_.Form_QueryUnload();
}

}  // namespace vermalto
