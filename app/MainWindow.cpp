#include "app/MainWindow.h"

#include "app/Resources.h"

#include <QApplication>
#include <QFileInfo>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include "app/WindowOpeners.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "quoting/QuotingOpeners.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/LazyIcons.h"
#include "ui/ModalResult.h"
#include "ui_MainWindow.h"

namespace orv {
namespace {

const QString kTitle = QStringLiteral("Orvalstrand");

QString currentDatabase() { return QString::fromStdString(GlobalSettings.DataBaseDir); }

}  // namespace

TWMain::TWMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TWMain>()) {
  initAppResources();
  ui->setupUi(this);
  // The white room around the picture is the central widget's own background: a style
  // sheet would hand every widget of the window to the slower style-sheet style.
  QPalette white = ui->centralwidget->palette();
  white.setColor(QPalette::Window, Qt::white);
  ui->centralwidget->setPalette(white);
  ui->centralwidget->setAutoFillBackground(true);
  setWindowIcon(pngIcon(QStringLiteral(":/orvalstrand-64.png")));
  setHelpKeyword(this, kHelpKeyword);
  // No control here takes the focus, so the window holds it itself. The menu bar, when
  // its keys (Alt, a menu's letter with Alt) end, hands the focus back to where it was;
  // with nothing to hand it to it would keep it, and then take plain letters for its
  // menus.
  setFocusPolicy(Qt::ClickFocus);
  qApp->installEventFilter(new HelpKeyFilter(this));
  bindMenu();
}

TWMain::~TWMain() = default;

void TWMain::bindMenu() {
  // The entries that open a window or a help page have no handler of their own name:
  // each lambda is its entry's handler and guards its body.
  auto open = [this](QAction* action, auto WindowOpeners::*which) {
    action->setEnabled(bool(windowOpeners().*which));
    connect(action, &QAction::triggered, this, [this, which] {
      guarded([&] {
        if (auto& opener = windowOpeners().*which) opener(this);
      });
    });
  };
  auto help = [this](QAction* action, const QString& keyword) {
    connect(action, &QAction::triggered, this, [keyword] { guarded([&] { showHelp(keyword); }); });
  };
  open(ui->M_CreateQuote, &WindowOpeners::createQuote);
  open(ui->M_EditQuotePackage, &WindowOpeners::selectPackage);
  open(ui->M_CopyQuote, &WindowOpeners::copyQuote);
  open(ui->M_Package, &WindowOpeners::packages);
  open(ui->M_SetupVolumes, &WindowOpeners::setupVolumes);
  open(ui->M_WC_Setup, &WindowOpeners::workCenters);
  open(ui->M_WC_Calcs, &WindowOpeners::costElements);
  open(ui->M_Variables, &WindowOpeners::variables);
  open(ui->M_RateTable, &WindowOpeners::rateTable);
  open(ui->M_Quote_Models, &WindowOpeners::quoteModels);
  open(ui->M_ModelSetup, &WindowOpeners::modelSetup);
  open(ui->M_CalcData, &WindowOpeners::calcData);
  open(ui->M_About, &WindowOpeners::about);
  ui->M_EditQuote->setEnabled(bool(windowOpeners().selectQuote));
  connect(ui->M_EditQuote, &QAction::triggered, this, &TWMain::M_EditQuoteClick);
  connect(ui->M_CreateDatabase, &QAction::triggered, this, &TWMain::M_CreateDatabaseClick);
  connect(ui->M_OpenDatabase, &QAction::triggered, this, &TWMain::M_OpenDatabaseClick);
  help(ui->A_OpenHelp, QString::fromLatin1(kHelpKeyword));
  help(ui->A_OpenSettingsHelp, QStringLiteral("html/Options.html"));
  help(ui->A_OpenQuotesHelp, QStringLiteral("html/CreateQuote.html"));
}

void TWMain::M_EditQuoteClick() {
  guarded([this] {
    if (!windowOpeners().selectQuote) return;
    const QuoteChoice choice = windowOpeners().selectQuote(this);
    // 1001 says the selection has already shown the header editor; cancel opens nothing.
    if (choice.result == mrOK && choice.quoteId >= 1 && quotingOpeners().editQuote)
      quotingOpeners().editQuote(this, choice.quoteId);
  });
}

void TWMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!FirstActivationDone) QTimer::singleShot(0, this, [this] { load(); });
}

void TWMain::load() {
  if (FirstActivationDone) return;
  // Set before the check: its own dialogs re-activate this window.
  FirstActivationDone = true;
  guarded([this] { CheckBaseDirs(); });
}

void TWMain::updateCaption() {
  if (!GlobalSettings.hasDatabaseFile()) {
    setWindowTitle(kTitle);
    return;
  }
  setWindowTitle(kTitle + QStringLiteral(" - ") + QFileInfo(currentDatabase()).fileName());
}

void TWMain::CheckBaseDirs() {
  if (checking_) return;  // the check never runs twice at once
  QScopedValueRollback<bool> running(checking_, true);
  GlobalSettings.ReadIni();
  for (;;) {
    updateCaption();
    if (GlobalSettings.hasDatabaseFile()) {
      // A file from before the indexes gets them now; one that cannot be written is
      // used without them.
      addMissingIndexes(GlobalSettings.DataBaseDir);
      return;
    }
    const int answer = Dialogs().question(
        this, QStringLiteral("File not selected!"),
        QStringLiteral("Database file is not set yet. Do you want to create or set the database file?"),
        DialogIcon::None,
        {{mrNo, QStringLiteral("No")}, {mrYes, QStringLiteral("Select")}, {mrOK, QStringLiteral("Create New"), true}});
    switch (answer) {
      case mrOK:
        // A failure is reported and the question comes again.
        guarded([this] { CreateBaseTables(); });
        break;
      case mrYes:
        windowOpeners().options(this);
        break;
      case mrNo:
        Dialogs().message(this, QStringLiteral("No file set"), QStringLiteral("No file set, so must quit!"),
                          DialogIcon::Information);
        terminated_ = true;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
      default:
        return;  // dismissed: the program goes on without a database file
    }
  }
}

void TWMain::CreateBaseTables() {
  const QString file = Dialogs().saveFileName(this, QStringLiteral("Create New Database"), databaseFolder(), QString(),
                                               /*confirmOverwrite=*/false);
  if (file.isEmpty()) return;
  // The tables first: a file that is no database, or cannot be written, never ends up
  // in the settings.
  createBaseTables(file.toStdString());
  const std::string previous = GlobalSettings.DataBaseDir;
  GlobalSettings.DataBaseDir = file.toStdString();
  try {
    GlobalSettings.WriteIni();
  } catch (...) {
    GlobalSettings.DataBaseDir = previous;
    throw;
  }
  updateCaption();
}

void TWMain::M_CreateDatabaseClick() {
  guarded([this] { CreateBaseTables(); });
}

void TWMain::M_OpenDatabaseClick() {
  guarded([this] {
    windowOpeners().options(this);
    CheckBaseDirs();
  });
}

}  // namespace orv
