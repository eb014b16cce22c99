#include "mainwindow/window.h"

#include "platform/grid/gridview.h"
#include "platform/ui/views.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace vermalto {

namespace {

// The help button's picture: a white question mark on a blue disc.
QIcon HilfeIcon() {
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

QIcon ProgrammIcon() {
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
    setWindowIcon(ProgrammIcon());
    // The design measures are made for a small dialog font.
    QFont schrift = font();
    schrift.setPointSizeF(8.5);
    setFont(schrift);
    form_.measureText = [this](const QString& text) { return fontMetrics().horizontalAdvance(text); };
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
    resize(TwipsToPixels(FormLumetra::kDesignWidth), TwipsToPixels(FormLumetra::kDesignHeight));
}

FormLumetraWindow::~FormLumetraWindow() {
    form_.measureText = nullptr;
    form_.onWindowChanged = nullptr;
    form_.onUnloadWindows = nullptr;
}

template <class View, class Control>
View* FormLumetraWindow::Add(Control& control, QWidget* parent) {
    auto* view = new View(control, parent);
    view->setObjectName(control.Name());
    return view;
}

void FormLumetraWindow::BuildViews() {
    FormLumetra& f = form_;
    toolbar_ = Add<ToolbarView>(f.Coolbar2, this);
    if (auto* hilfe = qobject_cast<QToolButton*>(toolbar_->ButtonWidget(QStringLiteral("btnHilfe")))) {
        hilfe->setToolButtonStyle(Qt::ToolButtonIconOnly);
        hilfe->setIcon(HilfeIcon());
    }

    auto* optionen = Add<FrameView>(f.sevFrameOptionen, this);
    optionen->setFlat(true);
    Add<CommandButtonView>(f.cmdAuswahlImport, optionen);
    Add<CommandButtonView>(f.cmdAuswahlExport, optionen);
    Add<CommandButtonView>(f.cmdTrafoStart, optionen);

    auto* system = Add<FrameView>(f.frameSystem, optionen);
    for (int i = 0; i < f.Startsys.Count(); ++i)
        Add<OptionButtonView>(f.Startsys[i], system);
    Add<ComboBoxView>(f.cmbStartsys, system);
    Add<ComboBoxView>(f.cmbStartZone, system);
    Add<LabelView>(f.lblNaeherungshoehe, system);
    Add<TextBoxView>(f.orthoNaeherungshoehe, system);
    Add<LabelView>(f.lblNaeherungshoeheEinheit, system);
    auto* abbildung = Add<FrameView>(f.frameAbbildung, system);
    for (int i = 0; i < f.StartAbbildung.Count(); ++i)
        Add<OptionButtonView>(f.StartAbbildung[i], abbildung);

    auto* zone = Add<FrameView>(f.frameZone, optionen);
    Add<OptionButtonView>(f.BtZoneStart, zone);
    Add<OptionButtonView>(f.BtZoneZiel, zone);
    Add<ComboBoxView>(f.zielZone, zone);
    Add<CommandButtonView>(f.cmdZoneAendern, zone);
    Add<CheckBoxView>(f.chkZoneIndividuell, zone);

    auto* paraTrafo = Add<FrameView>(f.frameParaTrafo, optionen);
    auto* auswahl = Add<FrameView>(f.frameAuswParaTrafo, paraTrafo);
    for (int i = 0; i < f.AuswahlTrafoTyp.Count(); ++i)
        Add<OptionButtonView>(f.AuswahlTrafoTyp[i], auswahl);
    auto* geoid = Add<FrameView>(f.frameGeoidModell, paraTrafo);
    Add<LabelView>(f.lblGeoidmodell, geoid);
    Add<ComboBoxView>(f.cmbGeoidmodell, geoid);
    Add<CheckBoxView>(f.chkUndulationMinus, geoid);
    auto* hinRueck = Add<FrameView>(f.frameParaTrafoHinRueck, paraTrafo);
    Add<ComboBoxView>(f.ComboTrafoPara, hinRueck);
    Add<LabelView>(f.lblTrafoParaStart, hinRueck);
    Add<TextBoxView>(f.txtTrafoParaStart, hinRueck);
    Add<LabelView>(f.lblTrafoParaZiel, hinRueck);
    Add<TextBoxView>(f.txtTrafoParaZiel, hinRueck);
    for (int i = 0; i < f.AuswahlTrafoRichtung.Count(); ++i)
        Add<OptionButtonView>(f.AuswahlTrafoRichtung[i], hinRueck);

    tabStrip_ = Add<TabStripView>(f.sevTabStrip1, this);
    const auto grids = f.TabGrids();
    for (std::size_t i = 0; i < grids.size(); ++i)
        grids_.push_back(Add<GridView>(*grids[i], tabStrip_->Page(static_cast<int>(i) + 1)));

    statusBar_ = Add<StatusBarView>(f.xpStatusBar1, this);
    // Panel widths in pixels: the status label, the import file, zone, scale and false easting of the start
    // side, progress or target zone, target scale and false easting, the transformation and the last panel.
    constexpr int kPanelBreiten[] = {70, 220, 70, 90, 90, 90, 90, 90, 200, 0};
    for (int panel = 1; panel <= 10; ++panel) {
        if (QLabel* label = statusBar_->Panel(panel)) label->setMinimumWidth(kPanelBreiten[panel - 1]);
    }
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
    FensterGroesse groesse;
    const QRect frame = frameGeometry();
    groesse.outerWidth = PixelsToTwips(frame.width());
    groesse.outerHeight = PixelsToTwips(frame.height());
    groesse.clientWidth = PixelsToTwips(width());
    groesse.clientHeight = PixelsToTwips(height());
    groesse.minimized = isMinimized();
    form_.Form_Resize(groesse);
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
