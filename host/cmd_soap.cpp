// `alvor soap`: shows the SOAP client declarations the module registers: the
// services with their operations, and for one operation its SOAP action,
// style, parameters, result and the request it would send.
#include <cstdio>

#include "arguments.h"
#include "commands.h"
#include "language.h"
#include "platform/soap/envelope.h"
#include "platform/soap/soap_registry.h"
#include "webservices/webservices.h"

namespace {

using namespace alvor::soap;
using alvor::host::Arguments;
using alvor::host::say;
using alvor::host::UsageError;

// Portuguese help for `alvor soap`; run prints it or kUsageEn through say().
const char* const kUsagePt =
    "uso: alvor soap\n"
    "     alvor soap show OPERAÇÃO\n"
    "\n"
    "Lista os serviços SOAP que o módulo declara (por unidade, na ordem de registro)\n"
    "com suas operações; 'show' imprime de uma operação a ação SOAP, o estilo, os\n"
    "parâmetros, o resultado e a requisição que ela enviaria, para cada interface\n"
    "que a oferece. O próprio módulo não chama nenhum desses serviços.\n";

// English help for `alvor soap`, the counterpart of kUsagePt.
const char* const kUsageEn =
    "usage: alvor soap\n"
    "       alvor soap show OPERATION\n"
    "\n"
    "Lists the SOAP services the module declares (by unit, in registration order)\n"
    "with their operations; 'show' prints one operation's SOAP action, style,\n"
    "parameters and result, and the request it would send, for every interface\n"
    "that offers it. The module itself calls none of these services.\n";

// Every listing line goes to stdout as UTF-8.
void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

// An object-valued type with no type name prints a fixed placeholder. Everything else prints
// kindName's text.
QString typeText(const TypeRef& type) {
    if (type.isObjectValued() && type.typeName.isEmpty()) return "(a type of the service description)";
    return kindName(type);
}

// Prints each unit in registration order, then each interface belonging to that unit, scanning all
// interfaces per unit, and under each interface its operation names. A service line reads "  Name
// (style, 3 operations)".
int list() {
    const Registry& registry = Registry::instance();
    for (const QString& unit : registry.unitsInOrder()) {
        print(unit + "\n");
        for (const InterfaceInfo& service : registry.interfaces()) {
            if (service.unit != unit) continue;
            print(QString("  %1 (%2, %3 operations)\n")
                      .arg(service.name, styleName(service.style))
                      .arg(service.operations.size()));
            for (const OperationInfo& operation : service.operations) print("    " + operation.name + "\n");
        }
    }
    return 0;
}

// One indented line per parameter, with optional parts appended. For example, "    id: <type>,
// nillable, item "x"" has a nillable flag and an array item name but no namespace.
QString parameterLine(const ParameterInfo& p) {
    QString line = "    " + p.name + ": " + typeText(p.type);
    if (p.nillable) line += ", nillable";
    if (!p.xmlNamespace.isEmpty()) line += ", namespace " + p.xmlNamespace;
    if (!p.arrayItemName.isEmpty()) line += ", item \"" + p.arrayItemName + "\"";
    return line + "\n";
}

// Prints the detail for one service and operation. An empty SOAP action shows as "(none)", and a
// result's element name adds its namespace and nillability.
void showOne(const InterfaceInfo& service, const OperationInfo& operation) {
    print(QString("%1.%2 (unit %3)\n").arg(service.name, operation.name, service.unit));
    print("  style: " + styleName(service.style) + "\n");
    const QString action = service.soapActionOf(operation.name);
    print("  SOAP action: " + (action.isEmpty() ? QString("(none)") : action) + "\n");
    if (!operation.parametersDeclared)
        print("  parameters: not declared (only the name is; the service description has them)\n");
    else print("  parameters:" + QString(operation.parameters.empty() ? " none\n" : "\n"));
    for (const ParameterInfo& p : operation.parameters) print(parameterLine(p));
    if (!operation.hasResult) {
        print("  result: none\n");
    } else {
        QString result = "  result: " + typeText(operation.result);
        if (!operation.returnName.isEmpty())
            result += QString(", element %1 in %2%3")
                          .arg(operation.returnName, operation.returnNamespace,
                               operation.resultNillable ? ", optional, nillable" : "");
        print(result + "\n");
    }
    // A request without the parameters would not be the one the service takes.
    if (!operation.parametersDeclared) print("  request: none shown, as the parameters are not declared\n\n");
    else print("  request:\n" + requestFor(service, operation, placeholderArguments(operation)) + "\n");
}

// Several services can declare the same operation name, and every match is printed. No match
// reports to stderr and returns 1.
int show(const QString& name) {
    const auto found = Registry::instance().operationsNamed(name);
    if (found.empty()) {
        std::fputs(say("alvor soap: nenhum serviço declarado tem a operação \"%1\" (veja 'alvor soap')\n",
                       "alvor soap: no declared service has an operation named \"%1\" (see 'alvor soap')\n")
                       .arg(name)
                       .toUtf8()
                       .constData(),
                   stderr);
        return 1;
    }
    for (const auto& [service, operation] : found) showOne(*service, *operation);
    return 0;
}

int run(const QStringList& args) {
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(say(kUsagePt, kUsageEn).toUtf8().constData(), stdout);
        return 0;
    }
    // No options are declared, so the words are all positional: none lists everything, and "show
    // NAME" shows one operation.
    Arguments parsed({});
    try {
        parsed.parse(args);
        const QStringList& words = parsed.positional();
        if (!words.isEmpty() && words.first() != "show")
            throw UsageError(
                say("ação desconhecida \"%1\" (a única é show)", "unknown action \"%1\" (the only one is show)")
                    .arg(words.first()));
        // "show" alone and more than two words are both usage errors, so a valid show always has
        // its name at index 1.
        if (words.size() == 1) throw UsageError(say("show precisa de uma OPERAÇÃO", "show needs an OPERATION"));
        if (words.size() > 2) throw UsageError(say("argumento a mais: %1", "extra argument: %1").arg(words.at(2)));
    } catch (const UsageError& e) {
        return alvor::host::usageFailure("soap", e.message());
    }
    // The registry is filled only here, after the arguments are validated and before list or show
    // read it.
    alvor::webservices::RegisterWebServices();
    if (parsed.positional().isEmpty()) return list();
    return show(parsed.positional().at(1));
}

}  // namespace

// Registers `soap` with its synopsis, a description chosen by say(), and run as its handler.
alvor::host::Command alvor::host::soapCommand() {
    return {"soap",
            "soap [show OPERATION]         " +
                say("os serviços SOAP que o módulo declara", "the SOAP services the module declares"),
            run};
}
