#pragma once

struct CommandRun;

// "check": lists every problem of the configuration (ConfigurationCheck),
// one per line as "place: severity: text" and a summary line, or with
// --json as one object:
//   {"findings": [{"severity": "error"|"warning", "kind": "...",
//                  "file": "...", "line": N|null, "group": "..."|null,
//                  "key": "..."|null, "text": "..."}, ...],
//    "errors": N, "warnings": N, "status": 0|1|2}
// Answers 0 when nothing was found, 1 for warnings only, 2 for an error.
int RunCheckCommand(CommandRun& run);
