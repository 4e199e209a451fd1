#pragma once
// The machine under the program, all of it: drives and their files, record
// files, whole files as bytes, the crash points of the tests, the holder of
// a lock, the program's own process, the date, the shell and the printer
// devices. Each has a header of its own; this one names them all for the
// layers above.
#include "platform/crash_points.h"
#include "platform/date.h"
#include "platform/drives.h"
#include "platform/file_bytes.h"
#include "platform/lock_holder.h"
#include "platform/own_process.h"
#include "platform/printer.h"
#include "platform/record_file.h"
#include "platform/shell.h"
