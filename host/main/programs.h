// The programs as --help, --version and the manual pages tell them.
#pragma once
#include "host/main/usage.h"

namespace host {

extern const ProgramInfo kQvaneInfo;
extern const ProgramInfo kInstallInfo;
extern const ProgramInfo kTorvelinInfo;
extern const ProgramInfo kWallInfo;
extern const ProgramInfo kReportInfo;

}  // namespace host
