// Pictures of the trip-closing dialog, the packing-list search and the
// analytic preview on the demo database, for the documentation. Run under a
// display (xvfb-run works):
//
//   dialogs_screenshots <demo database file> <output folder>
//
// The database file is made with the demo data when it does not exist yet
// (the same data as `alvor db create <file> --demo`). The period is set to
// the first thirty days of the demo period and a trip is picked with F3.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

#include "framework/U_Preview.h"
#include "module/U_Datamodule_Library.h"
#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"
#include "platform/oradb/ora_connection.h"
#include "reports/U_RAcertoPastaFechamentoViagem.h"
#include "search/C_PesquisaGlobal5.h"

namespace {

bool save(QWidget* window, const QString& file) {
    QApplication::processEvents();
    const bool ok = window->grab().save(file, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

void typeDate(QLineEdit* edit, const QString& digits) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, digits);
}

// Runs `action` on the next modal window once its loop is running.
void onNextModal(QWidget* except, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != except && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start(50);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: dialogs_screenshots <demo database file> <output folder>\n");
        return 2;
    }
    const QString database = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QDir output(QString::fromLocal8Bit(argv[2]));
    if (!QFileInfo::exists(database)) {
        auto writer = alvor::oradb::ErpDatabaseWriter::create(database);
        alvor::oradb::generateDemoData(*writer, {});
    }

    alvor::oradb::registerEmbeddedDriver();
    TDataModule_Library dataModule(nullptr);
    DataModule_Library = &dataModule;
    QStringList& params = dataModule.Database1.params();
    params.removeIf([](const QString& l) { return l.startsWith("SERVER NAME=") || l.startsWith("DEFAULT COMPANY="); });
    params << "SERVER NAME=" + database << "DEFAULT COMPANY=1";

    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    TF_RAcertoPastaFechamentoViagem dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) {
        std::fprintf(stderr, "the statement dialog was never shown\n");
        return 1;
    }
    typeDate(dialog.edtDataInicial, alvor::oradb::kDemoFirstDay.toString("ddMMyyyy"));
    typeDate(dialog.edtDataFinal, alvor::oradb::kDemoFirstDay.addDays(29).toString("ddMMyyyy"));
    dialog.rdgModoImpressao->button(1)->setChecked(true);
    dialog.edtRomaneio->setFocus();

    int failures = 0;
    // The search dialog listing the period's trips; the first one is picked.
    onNextModal(&dialog, [&](QWidget* search) {
        failures += !save(search, output.filePath("pesquisa_romaneios.png"));
        auto* pesquisa = static_cast<TF_PesquisaGlobal5*>(search);
        QTest::keyClick(pesquisa->DBGrid1, Qt::Key_Return);
    });
    QTest::keyClick(dialog.edtRomaneio, Qt::Key_F3);
    failures += !save(&dialog, output.filePath("dialogo_fechamento_viagem.png"));

    // The analytic statement of those trips in the preview window.
    onNextModal(&dialog, [&](QWidget* preview) {
        preview->resize(1100, 820);
        QTest::qWait(1500);  // the first page is generated once the window shows
        failures += !save(preview, output.filePath("visualizacao_analitico.png"));
        preview->close();
    });
    QTest::mouseClick(dialog.B_Visualiza, Qt::LeftButton);

    dialog.close();
    delete F_PesquisaGlobal5;
    F_PesquisaGlobal5 = nullptr;
    DataModule_Library = nullptr;
    return failures == 0 ? 0 : 1;
}
