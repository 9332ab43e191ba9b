// The windows layer: exception dispatch of the application object, the
// scripted message service, the language dispatcher, the toolkit's
// localizer file and its init/finalisation pair.
#include <gtest/gtest.h>
#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>

#include "platform/data/errors.h"
#include "platform/forms/abort.h"
#include "platform/forms/application.h"
#include "platform/forms/language_dispatcher.h"
#include "platform/forms/message_service.h"
#include "platform/forms/screen_cursor.h"
#include "platform/forms/toolkit.h"

using namespace alvor::forms;

// Runs one sequence of failures through runHandler and counts the boxes the scripted service
// records. A silent abort records nothing, and a data error with no handler yet becomes one Error
// box with only Ok. Once a handler is installed, std::exception failures go to it and Abort is
// dropped, so the count stays at 1. A non-std::exception throw adds a second box, and a handler
// that throws adds a third.
TEST(ApplicationDispatch, AbortIsSilentOthersGoToDefaultBoxThenToHandler) {
    // Created before the application so that every box the dispatch raises can be counted through
    // recorded().
    ScriptedMessages messages;
    Application app;
    // instance() answers the Application most recently constructed.
    EXPECT_EQ(&Application::instance(), &app);

    // runHandler returns false when the callable aborts silently, and no box is recorded for it.
    EXPECT_FALSE(app.runHandler([] { abortSilently(); }));
    EXPECT_TRUE(messages.service().recorded().empty());

    // No handler yet: the platform's default box with the message.
    app.runHandler([] { throw alvor::data::DataError("ORA-00942: tabela ou visão não existe"); });
    // ASSERT rather than EXPECT because the following lines index recorded()[0].
    ASSERT_EQ(messages.service().recorded().size(), 1u);
    EXPECT_EQ(messages.service().recorded()[0].text, "ORA-00942: tabela ou visão não existe");
    EXPECT_EQ(messages.service().recorded()[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.service().recorded()[0].buttons, MessageButtons(MessageButton::Ok));

    QStringList handled;
    app.setExceptionHandler([&](const std::exception& e) { handled << QString::fromUtf8(e.what()); });
    // The handler receives what() of the runtime_error; the Abort on the next line never reaches
    // it, so handled ends with one entry.
    app.runHandler([] { throw std::runtime_error("Falhou"); });
    app.runHandler([] { throw Abort(); });
    EXPECT_EQ(handled, QStringList{"Falhou"});
    // Still one box: neither the handled error nor the abort added to the record.
    EXPECT_EQ(messages.service().recorded().size(), 1u);

    // Something that is no exception class of ours never reaches the handler.
    app.runHandler([] { throw 42; });
    // handled is unchanged while the int throw adds the second box.
    EXPECT_EQ(handled.size(), 1);
    EXPECT_EQ(messages.service().recorded().size(), 2u);

    // A handler that itself fails falls back to the default box.
    app.setExceptionHandler([](const std::exception&) { throw std::runtime_error("handler quebrado"); });
    app.runHandler([] { throw std::runtime_error("original"); });
    // The third box shows the failing handler's own text, not "original".
    ASSERT_EQ(messages.service().recorded().size(), 3u);
    EXPECT_EQ(messages.service().recorded()[2].text, "handler quebrado");

    bool ran = false;
    // guarded returns a callable and the trailing () invokes it at once; the throw inside is
    // dispatched, so it does not escape the test body.
    app.guarded([&] {
        ran = true;
        throw std::runtime_error("via connection");
    })();
    EXPECT_TRUE(ran);
}

// What a window connects runs inside the dispatch: a failure reaches the
// installed handler instead of Qt, a silent abort is dropped, a handler may
// take the signal's argument, and nothing runs once the receiver is gone.
TEST(ApplicationDispatch, ConnectedHandlersRunInsideTheDispatch) {
    ScriptedMessages messages;
    Application app;
    QStringList handled;
    app.setExceptionHandler([&](const std::exception& e) { handled << QString::fromUtf8(e.what()); });

    QWidget window;
    auto* button = new QPushButton("OK", &window);
    auto* spin = new QSpinBox(&window);
    QAction sair("Sair", &window);
    // The window is the receiver that the click connection is tied to.
    connectClick(button, &window, [] { throw std::runtime_error("clique"); });
    connectClick(&sair, &window, [] { abortSilently(); });
    // connectGuarded passes the signal's int on to the handler; one Up press from 0 yields 1,
    // hence "valor 1".
    connectGuarded(spin, &QSpinBox::valueChanged, &window,
                   [](int value) { throw std::runtime_error("valor " + std::to_string(value)); });
    window.show();
    // The window must be exposed before the simulated click can reach the button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(button, Qt::LeftButton);
    sair.trigger();
    QTest::keyClick(spin, Qt::Key_Up);
    // The abort from sair adds nothing, so only two texts arrive, in the order the events were
    // sent.
    EXPECT_EQ(handled, (QStringList{"clique", "valor 1"}));

    bool ranAfterReceiverGone = false;
    {
        QObject receiver;
        // The receiver is destroyed at the end of this block, and its connection goes with it.
        connectClick(button, &receiver, [&] { ranAfterReceiverGone = true; });
    }
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(ranAfterReceiverGone);
    // The click ran only the first connection, whose throw adds "clique" as the third entry.
    EXPECT_EQ(handled.size(), 3);
    // No box at all, because every failure in this test went to the handler.
    EXPECT_TRUE(messages.service().recorded().empty());
}

// Checks that instance() falls back to the outer application when the inner one is destroyed.
// Widgets handed to own() are deleted with their application, and a widget deleted earlier by hand
// is dropped from the count.
TEST(ApplicationDispatch, OwnsWindowsUntilDestroyedAndLatestIsCurrent) {
    QPointer<QWidget> owned, deletedEarly;
    {
        Application outer;
        {
            Application inner;
            EXPECT_EQ(&Application::instance(), &inner);
            EXPECT_FALSE(inner.hasOwnWindow());
            // ensureWindow gives the application a window it counts as its own.
            inner.ensureWindow();
            EXPECT_TRUE(inner.hasOwnWindow());
        }
        EXPECT_EQ(&Application::instance(), &outer);
        // own returns the widget it was given, so the result can go straight into a QPointer.
        owned = outer.own(new QWidget);
        deletedEarly = outer.own(new QWidget);
        delete deletedEarly.data();  // the application must not delete it again
        // The widget deleted by hand no longer counts, which leaves 1.
        EXPECT_EQ(outer.ownedWindowCount(), 1);
    }
    // owned became null when outer went out of scope, so the application deleted it.
    EXPECT_TRUE(owned.isNull());
}

TEST(MessageServiceScript, AnswersFromQueueOrDefaultAndRecordsTitles) {
    ScriptedMessages messages;
    MessageService& service = messages.service();
    // A queued answer is returned once, by the next showMessage.
    service.queueAnswer(MessageButton::No);
    EXPECT_EQ(service.showMessage("Confirma?", MessageIcon::Confirmation, MessageButton::Yes | MessageButton::No),
              MessageButton::No);
    // Empty queue: the default button, else the first button of the set.
    EXPECT_EQ(service.showMessage("x", MessageIcon::Warning, MessageButton::Yes | MessageButton::No, MessageButton::No),
              MessageButton::No);
    // With Ok|Cancel and no default, the first button of the set, Ok, is returned.
    EXPECT_EQ(service.showMessage("y", MessageIcon::Warning, MessageButton::Ok | MessageButton::Cancel),
              MessageButton::Ok);
    // The recorded title follows the icon: Confirmation gives "Confirm" and Warning gives
    // "Warning".
    EXPECT_EQ(service.recorded()[0].title, "Confirm");
    EXPECT_EQ(service.recorded()[1].title, "Warning");
    service.beep();
    EXPECT_EQ(service.beepCount(), 1);
    EXPECT_EQ(service.getSaveFileName(nullptr, "Salvar", {}, {}), "");  // nothing queued: cancelled
    service.queueFileName("/tmp/x.pdf");
    // A queued file name is returned by the next save-file request.
    EXPECT_EQ(service.getSaveFileName(nullptr, "Salvar", {}, {}), "/tmp/x.pdf");
}

// The destructor restores the arrow during stack unwinding, and the check after the catch depends
// on that.
TEST(ScreenCursorGuard, RestoresOnEveryPath) {
    try {
        ScreenCursor hourglass;
        EXPECT_EQ(ScreenCursor::current(), Qt::WaitCursor);
        throw std::runtime_error("x");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(ScreenCursor::current(), Qt::ArrowCursor);
}

namespace {
// Columns follow language order, so only the middle one, Spanish, has texts set; the other two
// keep default-constructed texts.
std::array<StandardMessageTexts, 3> spanishOnlyTexts() {
    StandardMessageTexts es;
    es.warning = "Advertencia";
    es.yes = "&Sí";
    return {StandardMessageTexts{}, es, StandardMessageTexts{}};
}
}  // namespace

// Translations list one text per language column. Languages are numbered 1 to 3 and pick the
// first, second and third column. Requests for 0, 4 or -1 return false and leave language 2 and
// its texts in place.
TEST(LanguageDispatcherTest, SwitchesBoundComponentsAndKeepsLanguageOutsideRange) {
    LanguageDispatcher dispatcher;
    QWidget window;
    auto* button = new QPushButton(&window);
    auto* component = new TranslationComponent(&window);
    // With no dispatcher bound yet, the first column is applied at once.
    component->addTranslation(&window, "windowTitle", {"Relatorio", "Reporte", "Report"});
    component->addTranslation(button, "text", {"&Sair", "&Salir", "E&xit"});
    component->addTranslation(button, "toolTip", {"Fechar a janela", "Cierre la ventana", "Close the window"});
    EXPECT_EQ(window.windowTitle(), "Relatorio");

    dispatcher.setActiveLanguage(English);
    component->setDispatcher(&dispatcher);  // binding late takes the current language
    // English takes the third column.
    EXPECT_EQ(button->text(), "E&xit");

    struct Case {
        int requested;
        int active;
        QString title;
        QString hint;
    };
    // Cases run in order and each starts from the previous active language, so the rejected
    // requests are checked against the Spanish texts set by the first case.
    const Case cases[] = {
        {2, 2, "Reporte", "Cierre la ventana"}, {0, 2, "Reporte", "Cierre la ventana"},
        {4, 2, "Reporte", "Cierre la ventana"}, {-1, 2, "Reporte", "Cierre la ventana"},
        {1, 1, "Relatorio", "Fechar a janela"}, {3, 3, "Report", "Close the window"},
    };
    for (const Case& c : cases) {
        // True exactly when the requested language became active.
        EXPECT_EQ(dispatcher.setActiveLanguage(c.requested), c.requested == c.active) << c.requested;
        EXPECT_EQ(dispatcher.activeLanguage(), c.active) << c.requested;
        EXPECT_EQ(window.windowTitle(), c.title) << c.requested;
        EXPECT_EQ(button->toolTip(), c.hint) << c.requested;
    }
}

// With setDrivesMessageBoxes(true), the bound component's message texts for the active language
// feed the service. Spanish picks the middle entry, so the Warning title becomes "Advertencia".
TEST(LanguageDispatcherTest, MainDispatcherFeedsStandardMessageTexts) {
    ScriptedMessages messages;
    auto dispatcher = std::make_unique<LanguageDispatcher>();
    dispatcher->setDrivesMessageBoxes(true);
    {
        TranslationComponent component;
        component.setMessageTexts(spanishOnlyTexts());
        component.setDispatcher(dispatcher.get());
        dispatcher->setActiveLanguage(Spanish);
        messages.service().showMessage("Atención", MessageIcon::Warning);
        EXPECT_EQ(messages.service().recorded().back().title, "Advertencia");
        // componentCount counts bound components; destroying the component at the end of the block
        // unbinds it.
        EXPECT_EQ(dispatcher->componentCount(), 1);
    }
    // The component is gone: English defaults again, no dangling component.
    EXPECT_EQ(dispatcher->componentCount(), 0);
    // The service's texts are back to default-constructed ones.
    EXPECT_EQ(messages.service().standardTexts(), StandardMessageTexts{});
    dispatcher.reset();
}

// Qt's own dialogs and buttons speak the application dispatcher's language
// through Qt's translations. Message boxes whose texts the component leaves
// in English (its Portuguese and English columns) take Qt's words; a
// language the component translates itself keeps the component's texts.
TEST(LanguageDispatcherTest, QtOwnTextsFollowTheApplicationsLanguage) {
    // Portuguese and English have default-constructed component columns, so their box words come
    // from Qt's translations. Spanish uses the component's own texts. The final Spanish case
    // checks that switching back after English restores them.
    ScriptedMessages messages;
    StandardMessageTexts spanish;
    spanish.warning = "Advertencia";
    spanish.yes = "&Sí";
    spanish.ok = "OK";
    auto dispatcher = std::make_unique<LanguageDispatcher>();
    TranslationComponent component;
    component.setMessageTexts({StandardMessageTexts{}, spanish, StandardMessageTexts{}});
    component.setDispatcher(dispatcher.get());
    dispatcher->setDrivesMessageBoxes(true);
    struct Case {
        int language;
        const char *close, *printTitle, *yes, *ok, *warning;
    };
    const Case cases[] = {
        {Portuguese, "Fechar", "Imprimir", "&Sim", "OK", "Aviso"},
        {Spanish, "Cerrar", "Imprimir", "&Sí", "OK", "Advertencia"},
        {English, "Close", "Print", "&Yes", "OK", "Warning"},
        {Spanish, "Cerrar", "Imprimir", "&Sí", "OK", "Advertencia"},
    };
    for (const Case& c : cases) {
        // Every listed language is in range; ASSERT stops the loop if a switch fails.
        ASSERT_TRUE(dispatcher->setActiveLanguage(c.language));
        // Widgets are built anew after each switch, so they take their texts in the active
        // language.
        QDialogButtonBox buttons(QDialogButtonBox::Close);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), QString::fromUtf8(c.close)) << c.language;
        QPrinter printer;
        QPrintDialog print(&printer);
        EXPECT_EQ(print.windowTitle(), QString::fromUtf8(c.printTitle)) << c.language;
        // shownTexts are the words a box would display, for example "&Sim" from Qt under
        // Portuguese and "&Sí" from the component under Spanish.
        const StandardMessageTexts shown = messages.service().shownTexts();
        EXPECT_EQ(shown.yes, QString::fromUtf8(c.yes)) << c.language;
        EXPECT_EQ(shown.ok, QString::fromUtf8(c.ok)) << c.language;
        messages.service().showMessage("x", MessageIcon::Warning);
        EXPECT_EQ(messages.service().recorded().back().title, QString::fromUtf8(c.warning)) << c.language;
    }
    // The application's dispatcher gone, Qt speaks its built-in English again.
    component.setDispatcher(nullptr);
    // The component is unbound first, then the dispatcher is destroyed.
    dispatcher.reset();
    QDialogButtonBox buttons(QDialogButtonBox::Close);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), "Close");
}

// The text format has a [Languages] section numbering language names from 0 and one section per
// name holding key=value lines. Spaces around '=' are trimmed, a backslash-n becomes a newline,
// and ';' lines and blank lines are skipped. text() returns the fallback until setActive(true);
// the static translate then answers from the active localizer.
TEST(ToolkitLocalizerTest, ReadsOurFormatAndClampsTheLanguageIndex) {
    ToolkitLocalizer localizer;
    localizer.loadFromText(
        "; toolkit texts\n[Languages]\n0=Português (Brasil)\n1=English\n\n"
        "[Português (Brasil)]\nDateEditToday = Hoje\n[English]\nDateEditToday=Today\nMulti=a\\nb\n");
    EXPECT_EQ(localizer.languages(), (QStringList{"Português (Brasil)", "English"}));
    // Index 1 selects English, the second listed language.
    localizer.setLanguageIndex(1);
    EXPECT_EQ(localizer.text("DateEditToday", "builtin"), "builtin");  // not active yet
    localizer.setActive(true);
    EXPECT_EQ(ToolkitLocalizer::translate("DateEditToday", "builtin"), "Today");
    EXPECT_EQ(localizer.text("Multi", ""), "a\nb");
    EXPECT_EQ(localizer.text("Unknown", "builtin"), "builtin");
    // Index 7 is beyond both languages and is clamped to the last, 1.
    localizer.setLanguageIndex(7);
    EXPECT_EQ(localizer.languageIndex(), 1);

    ToolkitLocalizer single;
    single.loadFromText("[Languages]\n0=Español\n[Español]\nDateEditToday=Hoy\n");
    // With a single language, 1 is clamped to 0.
    single.setLanguageIndex(1);
    EXPECT_EQ(single.languageIndex(), 0);
}

// Each text must throw LocalizerError whose message contains the listed fragment. A line without
// '=', a key before any section and an unclosed bracket name their line. A languages section
// starting at 1 gives "numerados", and a file declaring no language gives "nenhum idioma".
TEST(ToolkitLocalizerTest, BrokenFilesAreErrorsNamingTheLine) {
    const std::pair<const char*, const char*> broken[] = {
        {"[Languages]\n0=A\nsem igual\n", "linha 3"},
        {"[Languages]\n1=A\n", "numerados"},
        {"Texto=antes da seção\n", "linha 1"},
        {"[Languages\n", "linha 1"},
        {"; vazio\n", "nenhum idioma"},
    };
    for (const auto& [text, expected] : broken) {
        ToolkitLocalizer localizer;
        try {
            localizer.loadFromText(text, "t.ini");
            // Reached only when no exception was thrown.
            ADD_FAILURE() << text;
        } catch (const LocalizerError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(expected)) << e.what();
        }
    }
    ToolkitLocalizer missing;
    // A file that cannot be opened also throws LocalizerError.
    EXPECT_THROW(missing.loadFromFile("/nonexistent/traducaodevexpress.ini"), LocalizerError);
}

// Each finalize undoes one initialize. The extra finalize, which must throw ToolkitError and keep
// the count at 0, is tried only when the count started at zero, so an initialisation already in
// place is not undone.
TEST(ToolkitLifecycle, FinalisationWithoutInitialisationIsAnError) {
    const int before = toolkitInitCount();
    toolkitInitialize();
    EXPECT_EQ(toolkitInitCount(), before + 1);
    toolkitFinalize();
    EXPECT_EQ(toolkitInitCount(), before);
    if (before == 0) {
        EXPECT_THROW(toolkitFinalize(), ToolkitError);
        EXPECT_EQ(toolkitInitCount(), 0);
    }
}
