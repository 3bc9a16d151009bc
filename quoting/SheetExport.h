#pragma once
// "Export to Excel" of the quote, package and scenario worksheets: the save dialog, the
// .xlsx write and the notice "Your file saved!", which comes only once the file is written.

class QString;
class QWidget;

namespace orv {

class Worksheet;

// Asks for a file name (".xlsx" is added to a name typed without a suffix) and writes the
// sheet there, replacing an existing file; `confirmOverwrite` makes the dialog ask first.
// The dialog starts in the folder of the last export of this session, else in the
// database's folder. Returns false when the user cancelled the dialog. A write that fails
// throws IoError naming the file (the caller's guarded reports it), and no notice is shown.
bool exportSheet(QWidget* parent, const Worksheet& sheet, bool confirmOverwrite);

}  // namespace orv
