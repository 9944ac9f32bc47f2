#pragma once

#include "platform/tools/Config.hpp"
#include "platform/tools/String.hpp"

// The fax queue: the port "fax_queue", whose command is the absolute path of
// the suite's fax program ("quillon.bin" beside the running program).
namespace FaxQueue {

constexpr const char* PortName = "fax_queue";
constexpr const char* ProgramName = "quillon.bin";
// How the port list shows the fax queue in place of its stored path.
constexpr const char* ListLine = "fax_queue=(FAX)";

// True when the text's first nine characters are "fax_queue" in any letter
// case ("FAX_QUEUE", "fax_queue2" and "fax_queue=..." count).
bool IsFaxQueueName(const String& text);

// The fax program's absolute path for the program at applicationFileName:
// its last path component replaced by "quillon.bin".
String ProgramPath(const String& applicationFileName);

// Writes "ports" fax_queue = ProgramPath(applicationFileName), replacing
// any value it had; leaves "ports" selected.
void Register(Config& profile, const String& applicationFileName);

}  // namespace FaxQueue
