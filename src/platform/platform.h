#pragma once
// Everything the program asks of the operating system, as one set of references handed to the
// windows at start. The logic takes only the interfaces it needs.
#include "platform/browser.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/ui_host.h"

namespace velkhorn::platform {

struct Platform {
  Input& input;
  Desktop& desktop;
  Clipboard& clipboard;
  Registry& registry;
  Processes& processes;
  EventLoop& loop;
  Dialogs& dialogs;
  UiHost& ui;
  Tray& tray;
  HttpTransfers& http;
  Browsers& browsers;
};

}  // namespace velkhorn::platform
