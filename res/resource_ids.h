#pragma once
// Resource numbers shared by the resource script and the program.
#define QV_ICON_HEADER 1
