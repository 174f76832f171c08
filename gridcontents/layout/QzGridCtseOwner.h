// What the layout's editing commands ask of the window or dialog that hosts
// them: the questions to the user, the notifications, the formats of the
// editor dialog and the Windows clipboard.
#pragma once

#include "QzGridCtseForm.h"

// The answers of the mode dialogs.
enum GridModeChoice {
  GMC_CANCEL = 2,
  GMC_COLUMNS = 1014,
  GMC_ROWS = 1015,
  GMC_INSERT = 1018,
  GMC_APPEND = 1019,
  GMC_PROPERTIES = 1020
};

// The notification codes sent to the editor dialog.
enum GridNotifyCode { GNC_WIDTH_SET = 1, GNC_SIZING = 2, GNC_EDIT_PROPERTIES = 4, GNC_SELECTION = 8 };

class QzGridCtseOwner {
 public:
  virtual ~QzGridCtseOwner() {}

  // "The selected cells have some attribute ..." with Yes, No and Cancel;
  // answers IDYES, IDNO or IDCANCEL.
  virtual int AskRetainMergedCells() = 0;
  // The mode dialog for a command (32792 Cut, 32778 Delete, 32779 Add,
  // 32777 Insert): GMC_COLUMNS, GMC_ROWS or GMC_CANCEL.
  virtual int ChooseEditMode(int command, int columnsEnabled, int rowsEnabled) = 0;
  // The paste-mode dialog: GMC_INSERT, GMC_APPEND, GMC_PROPERTIES or GMC_CANCEL.
  virtual int ChoosePasteMode() = 0;
  // An information box titled by the application.
  virtual void ShowInformation(const wchar_t* text) = 0;
  // GridLayoutNotify to the editor dialog.
  virtual void Notify(int code, int band, int index, int value) = 0;
  // Repaints the layout (scroll bars and fixed areas recomputed).
  virtual void Redraw() = 0;

  // The editor dialog's formats, for the undo of steps recorded on another
  // format and of format steps. Each answers the format now shown (null
  // when it failed); the owner binds it to the layout before it answers.
  virtual QzGridCtseForm* SelectFormatById(const wchar_t* id) = 0;
  // Deletes the format shown, writing its kind-13 element (with "form")
  // into the record.
  virtual QzGridCtseForm* DeleteCurrentFormat(qgcUndoItem* undo) = 0;
  // Creates a format from a saved element under the id, shows it and
  // writes its kind-11 element.
  virtual QzGridCtseForm* AddFormatFromElement(const wchar_t* id, const Qz_DOMElement& format, qgcUndoItem* undo) = 0;
};

// The clipboard that carries the editor's format between windows and
// processes.
class QzGridClipboardPort {
 public:
  virtual ~QzGridClipboardPort() {}
  // 1 when the whole text reached the clipboard under the editor's format.
  virtual int PutText(const wchar_t* text) = 0;
  // 1 and the text when the clipboard holds the editor's format.
  virtual int GetText(Qz_WString& text) = 0;
  virtual int HasData() = 0;
  // Empties the clipboard when it holds the editor's format; other
  // programs' data stays.
  virtual void EmptyIfOurs() = 0;
};
