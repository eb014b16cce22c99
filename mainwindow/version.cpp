#include "mainwindow/version.h"

#include "foundation/numtext.h"

namespace vermalto {

ProgrammVersion AktuelleVersion() {
    return {VERMALTO_VERSION_MAJOR, VERMALTO_VERSION_MINOR, VERMALTO_VERSION_REVISION};
}

QString VersionText(const ProgrammVersion& version) {
    return NumText(version.major) + u'.' + NumText(version.minor) + u'(' + NumText(version.revision) + u')';
}

QString ProgrammCaption(const QString& designCaption, const ProgrammVersion& version) {
    return designCaption + u' ' + VersionText(version);
}

}  // namespace vermalto
