// The manual page is written from the usage's own sections, in roff that
// takes no text for a request.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/main/programs.h"
#include "host/main/usage.h"

namespace {

std::string Manual(const host::ProgramInfo& info,
                   const std::vector<const host::ProgramInfo*>& others = {}) {
  std::ostringstream out;
  host::WriteManual(out, info, others);
  return out.str();
}

TEST(ManualTest, RowsBecomeTaggedParagraphsWithTextEscaped) {
  host::ProgramInfo info{};
  info.name = "TOOL";
  info.version = "9.1";
  info.summary = "A tool.";
  info.params = "-x\tline one\n\tgoes on\n.dot\t'quote\n";
  info.paramSyntax = "[-x]";
  info.command = "tool";
  info.section = 6;
  info.whatis = "does things";
  info.description = "One\\two.\n\n.Second paragraph.\n";
  std::string page = Manual(info, {&host::kTorvelinInfo});
  for (const char* text :
       {".TH TOOL 6 \"\" \"TOOL 9.1\" \"Games\"\n", ".SH NAME\ntool \\- does things\n",
        "\\fBtool\\fR [\\fIhost options\\fR] [\\-x]\n", ".TP\n\\fB\\-x\\fR\nline one goes on\n",
        ".TP\n\\fB\\&.dot\\fR\n\\&'quote\n", ".PP\nOne\\etwo.\n.PP\n\\&.Second paragraph.\n",
        ".SH SEE ALSO\n.BR torvelin (1)\n"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text << "\nin:\n" << page;
  }
  EXPECT_EQ(page.find("BROADCAST"), std::string::npos);
}

TEST(ManualTest, EverySectionOfTheUsageIsInThePage) {
  for (const host::ProgramInfo* info :
       {&host::kQvaneInfo, &host::kInstallInfo, &host::kTorvelinInfo, &host::kReportInfo,
        &host::kWallInfo}) {
    std::string page = Manual(*info);
    std::ostringstream usage;
    host::WriteUsage(usage, *info);
    for (const host::UsageSection& section : host::UsageSections(*info)) {
      EXPECT_NE(page.find(".SH " + std::string(section.heading) + "\n"), std::string::npos)
          << section.heading;
      EXPECT_NE(usage.str().find(std::string(section.title) + "\n"), std::string::npos)
          << section.title;
    }
  }
}

}  // namespace
