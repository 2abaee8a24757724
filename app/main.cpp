// ringrise: the game's entry point. The command line picks how it runs
// (window, headless, offscreen capture); app/run.cpp wires the rest.
#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  app::AppOptions options;
  if (auto code = app::parseCommandLine(argc, argv, options)) return *code;
  return app::runApp(options);
}
