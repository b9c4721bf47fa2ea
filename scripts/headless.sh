#!/bin/sh
# Runs a command under a private X server, as every headless run here does
# (the suites, the demo without a display, the coverage run): a 24-bit screen
# large enough for the overlay tests, no TCP, and -noreset, without which Xvfb
# resets when its last client leaves and refuses the next for a moment.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
