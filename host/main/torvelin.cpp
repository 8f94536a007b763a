/*
 * Runs the text-file viewer through the common launcher, with a window as the default where a
 * display is named.
 */
#include "host/main/launch.h"
#include "host/main/programs.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  return host::Launch(argc, argv, &viewer::RunViewer, false, host::kTorvelinInfo);
}
