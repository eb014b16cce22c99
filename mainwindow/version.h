#pragma once
// The program's name and version as the caption and the about dialog show them.

#include <QString>

namespace vermalto {

inline const QString kProgramName = QStringLiteral("Vermalto");

struct ProgramVersion {
    int major;
    int minor;
    int revision;
};

// The version this program was built as.
ProgramVersion CurrentVersion();

// "<major>.<minor>(<revision>)", plain decimal digits, no blank before the bracket: "2.0(9)".
QString VersionText(const ProgramVersion& version);

// The window caption: the design caption, a blank and the version text: "Vermalto 2.0(9)".
QString WindowCaption(const QString& designCaption, const ProgramVersion& version);

}  // namespace vermalto
