#pragma once
// The modal results that windows and questions hand back to their callers.

namespace orv {

enum ModalResult : int {
  mrNone = 0,
  mrOK = 1,
  mrCancel = 2,
  mrYes = 6,
  mrNo = 7,
  mrClose = 11,
  mrHeaderEditorShown = 1001,  // the quote selection already opened the header editor
};

// What a question returns when it is closed without a button (Esc, title-bar close).
inline constexpr int kDismissed = -1;

}  // namespace orv
