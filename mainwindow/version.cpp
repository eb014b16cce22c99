/*
 * Takes the version from the build's macros and formats it: the version text as
 * major.minor(revision), and the window caption as the design caption, a blank and that text.
 */
#include "mainwindow/version.h"

#include "base/numtext.h"

namespace vermalto {

ProgramVersion CurrentVersion() {
    return {VERMALTO_VERSION_MAJOR, VERMALTO_VERSION_MINOR, VERMALTO_VERSION_REVISION};
}

QString VersionText(const ProgramVersion& version) {
    return NumText(version.major) + u'.' + NumText(version.minor) + u'(' + NumText(version.revision) + u')';
}

QString WindowCaption(const QString& designCaption, const ProgramVersion& version) {
    return designCaption + u' ' + VersionText(version);
}

}  // namespace vermalto
