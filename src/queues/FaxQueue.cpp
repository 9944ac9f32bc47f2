/*
 * Recognises the fax queue by its port name and enters its command, derived from the running
 * program's path, in the profile.
 */
#include "queues/FaxQueue.hpp"

#include "platform/tools/DirEntry.hpp"

namespace FaxQueue {

bool IsFaxQueueName(const String& text) {
    // 9 is the length of PortName and must change with it.
    return text.Len() >= 9 && text.ICompare(PortName, 9) == 0;
}

String ProgramPath(const String& applicationFileName) {
    DirEntry path(applicationFileName);
    path.SetName(ProgramName);
    path.ToAbs();
    return path.GetFull();
}

void Register(Config& profile, const String& applicationFileName) {
    profile.SetGroup("ports");
    profile.WriteKey(PortName, ProgramPath(applicationFileName));
}

}  // namespace FaxQueue
