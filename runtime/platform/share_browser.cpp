// Share in the browser: the text goes to the browser's share sheet where it
// has one (phones), else to the clipboard. Over plain http (a phone playing
// from a computer on the local network) a page gets neither, so the text is
// shown in a box the player can select and copy. It always goes to the debug
// log too. The share sheet and the clipboard answer later; when they refuse
// (the player dismissing the sheet is no refusal), the box shows the text.
#include <emscripten.h>

#include <string>

#include "runtime/platform/Share.h"

namespace rt {

namespace {

// 2: the share sheet, 1: the clipboard, 0: the box to copy from.
// clang-format off
EM_JS(int, browserShare, (const char* bytes, int length), {
  var text = UTF8ToString(bytes, length);
  var box = function () {
    var old = document.getElementById('ringrise-share');
    if (old) old.remove();
    var panel = document.createElement('div');
    panel.id = 'ringrise-share';
    panel.setAttribute('role', 'dialog');
    panel.style.cssText = 'position:fixed;left:5%;right:5%;top:30%;padding:16px;z-index:10;' +
      'background:#1b0f33;color:#fff;font:16px sans-serif;border-radius:12px;' +
      'box-shadow:0 4px 24px #000a;touch-action:auto;';
    var title = document.createElement('div');
    title.textContent = 'Copy this text to share it';
    var field = document.createElement('textarea');
    field.readOnly = true;
    field.value = text;
    field.rows = 4;
    field.style.cssText = 'box-sizing:border-box;width:100%;margin:10px 0;font:15px sans-serif;';
    var close = document.createElement('button');
    close.textContent = 'Close';
    close.style.cssText = 'font:16px sans-serif;padding:8px 20px;';
    close.onclick = function () { panel.remove(); };
    panel.append(title, field, close);
    document.body.appendChild(panel);
    field.focus();
    field.select();
  };
  var clipboard = function () {
    if (navigator.clipboard && navigator.clipboard.writeText && window.isSecureContext) {
      navigator.clipboard.writeText(text).catch(box);
      return 1;
    }
    box();
    return 0;
  };
  if (navigator.share && (!navigator.canShare || navigator.canShare({ text: text }))) {
    navigator.share({ text: text }).catch(function (e) {
      if (!e || e.name !== 'AbortError') clipboard();
    });
    return 2;
  }
  return clipboard();
});
// clang-format on

}  // namespace

bool Share::shareText(std::string_view text) {
  int way = browserShare(text.data(), int(text.size()));
  const char* where = way == 2 ? " (to the share sheet)"
                      : way == 1 ? " (copied to the clipboard)"
                                 : " (shown to copy)";
  log_.info("share" + std::string(where) + ": " + std::string(text));
  // The share sheet and the box are their own confirmation.
  return way == 1;
}

}  // namespace rt
