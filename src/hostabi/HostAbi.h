// The host side of the binary interface is the installed public header.
#pragma once

#include "HostInterface.h"
