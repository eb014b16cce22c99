/*
 * Applies the parameter set chosen in ComboTrafoPara. TrafoBeschreibungAktualisieren picks
 * GridTrafoSys or GridNTv2Sys by the type option and hands row ListIndex + 1 to one of two row
 * appliers. Each applier writes StartEllipsoid and ZielEllipsoid into the shared state and the
 * system texts into the two boxes, and returns the side texts. Description then builds the caption
 * from those state fields and side texts, TrafoStatusText derives panel 9 from the caption, and
 * CheckStartSystem colours the boxes and sets the start button. The appliers must run before
 * Description, which reads the ellipsoids they write.
 */
#include "geodesy/parameterset.h"

#include "base/text.h"
#include "platform/ui/controls.h"

namespace vermalto {

namespace {

const QString kOhne = QStringLiteral("ohne");
const QString kWgs1984 = QStringLiteral("WGS1984");

// The sides of the applied set as the description names them.
struct SideTexts {
    QString start;
    QString target;
};

// The seven-parameter catalogue names the ETRS89 side by its ellipsoid "WGS1984" and the other side by
// its ellipsoid; the boxes show system names.
QString EtrsSystemText(QString ellipsoid) {
    // The parameter is a copy, so replace edits it in place; a text without "WGS1984" comes back
    // unchanged.
    return ellipsoid.replace(kWgs1984, QStringLiteral("ETRS89"));
}

QString OtherSystemText(QString ellipsoid) {
    // The two replacements run in turn: "Krassowski" becomes "GK42/83", "Bessel" becomes "RD83",
    // and any other ellipsoid name is shown as it is.
    return ellipsoid.replace(QStringLiteral("Krassowski"), QStringLiteral("GK42/83"))
        .replace(QStringLiteral("Bessel"), QStringLiteral("RD83"));
}

// EllipsoidA is taken as the ETRS89 side. Reverse swaps both the state ellipsoids and the two box
// texts. The catalogue has no system columns, so the set's name is returned for both sides and
// appears as both systems in the description.
SideTexts ApplySevenParameterRow(MainWindowControls& c, SharedState& state, const GridRow& row,
                                 bool forward) {
    const QString name = row.CellText(QStringLiteral("Name"));
    const QString ellipsoidA = row.CellText(QStringLiteral("EllipsoidA"));
    const QString ellipsoidB = row.CellText(QStringLiteral("EllipsoidB"));
    state.StartEllipsoid = forward ? ellipsoidA : ellipsoidB;
    state.ZielEllipsoid = forward ? ellipsoidB : ellipsoidA;
    c.txtTrafoParaStart.SetText(forward ? EtrsSystemText(ellipsoidA) : OtherSystemText(ellipsoidB));
    c.txtTrafoParaZiel.SetText(forward ? OtherSystemText(ellipsoidB) : EtrsSystemText(ellipsoidA));
    return {name, name};
}

// The systems come from their own columns and are shown unchanged; reverse swaps both the
// ellipsoid pair and the system pair.
SideTexts ApplyNTv2Row(MainWindowControls& c, SharedState& state, const GridRow& row, bool forward) {
    const QString startSystem = row.CellText(QStringLiteral("Startsystem"));
    const QString targetSystem = row.CellText(QStringLiteral("Zielsystem"));
    const QString ellipsoidA = row.CellText(QStringLiteral("EllipsoidA"));
    const QString ellipsoidB = row.CellText(QStringLiteral("EllipsoidB"));
    state.StartEllipsoid = forward ? ellipsoidA : ellipsoidB;
    state.ZielEllipsoid = forward ? ellipsoidB : ellipsoidA;
    const SideTexts sides =
        forward ? SideTexts{startSystem, targetSystem} : SideTexts{targetSystem, startSystem};
    c.txtTrafoParaStart.SetText(sides.start);
    c.txtTrafoParaZiel.SetText(sides.target);
    return sides;
}

// Chooses one of three forms by which ellipsoid is "WGS1984". For example, type "NTv2", set "X",
// start "WGS1984", target "Bessel", target system "S" gives "Trafo: NTv2: X, von: ETRS89 (GRS80),
// nach: S (Bessel), Geoid: " followed by the model.
QString Description(const SharedState& state, const SideTexts& sides, const QString& setName,
                    const QString& geoidModel) {
    const QString head = QStringLiteral("Trafo: ") + state.TrafoTypName + QStringLiteral(": ") + setName;
    const QString geoid = QStringLiteral(", Geoid: ") + geoidModel;
    // The start side is tested first, so when both ellipsoids are "WGS1984" the first form wins.
    if (state.StartEllipsoid == kWgs1984)
        return head + QStringLiteral(", von: ETRS89 (GRS80), nach: ") + sides.target + QStringLiteral(" (") +
               state.ZielEllipsoid + QStringLiteral(")") + geoid;
    if (state.ZielEllipsoid == kWgs1984)
        return head + QStringLiteral(", von: ") + sides.start + QStringLiteral(" (") + state.StartEllipsoid +
               QStringLiteral(")") + QStringLiteral(", nach: ETRS89 (GRS80) ") + geoid;
    return head + QStringLiteral(", von: ") + sides.start + QStringLiteral(" (") + state.StartEllipsoid +
           QStringLiteral(")") + QStringLiteral(", nach: ") + sides.target + QStringLiteral(" (") +
           state.ZielEllipsoid + QStringLiteral(")") + geoid;
}

void CheckStartSystem(MainWindowControls& c, const SharedState& state) {
    // An exact text comparison; both boxes always get the same colour.
    const bool matches = c.txtTrafoParaStart.Text() == state.StartSystemName;
    const std::uint32_t color = matches ? kColorButtonFace : kColorLightRed;
    c.txtTrafoParaStart.SetBackColor(color);
    c.txtTrafoParaZiel.SetBackColor(color);
    c.cmdTrafoStart.SetEnabled(matches);
}

}  // namespace

void TrafoBeschreibungAktualisieren(MainWindowControls& c, SharedState& state) {
    const QString setName = c.ComboTrafoPara.Text();
    if (setName == kOhne) return;

    // Option 1 wins over option 2, so at most one of the two flags is true.
    const bool sevenParameter = c.AuswahlTrafoTyp.Value(1);
    const bool ntv2 = !sevenParameter && c.AuswahlTrafoTyp.Value(2);
    const bool forward = c.AuswahlTrafoRichtung.Value(0);
    // Stays empty for any other type, so the description then shows empty system names with
    // whatever ellipsoids an earlier call left in the state.
    SideTexts sides;
    if (sevenParameter || ntv2) {
        const Grid& catalogue = sevenParameter ? c.GridTrafoSys : c.GridNTv2Sys;
        // List item k is row k + 1; a negative index or an index past the last row falls outside
        // 1..RowCount and is rejected here.
        const int row = c.ComboTrafoPara.ListIndex() + 1;
        // A list out of step with its catalogue, or a typed text, names no set to apply.
        if (row < 1 || row > catalogue.RowCount()) return;
        sides = sevenParameter ? ApplySevenParameterRow(c, state, catalogue.RowAt(row), forward)
                               : ApplyNTv2Row(c, state, catalogue.RowAt(row), forward);
    }

    const QString description = Description(state, sides, setName, c.cmbGeoidmodell.Text());
    c.GridKooDb.SetGridCaption(description);
    c.xpStatusBar1.SetPanelText(9, TrafoStatusText(description));
    // Runs last, after both box texts have been set by the applier.
    CheckStartSystem(c, state);
}

void ComboTrafoPara_Click(MainWindowControls& controls, SharedState& state) {
    TrafoBeschreibungAktualisieren(controls, state);
}

// GetField is asked for the second comma field. For a caption from Description that field is the
// "von:" part: "Trafo: NTv2: X, von: A (B), …" gives "Trafo: " + "von: A (B)" + two blanks.
QString TrafoStatusText(const QString& caption) {
    QString source = caption;
    source.remove(QStringLiteral("Startsystem:"));
    source.replace(QStringLiteral(", Zielsystem:"), QStringLiteral(" ->"));
    return QStringLiteral("Trafo: ") + GetField(source, 2, u",") + QStringLiteral("  ");
}

}  // namespace vermalto
