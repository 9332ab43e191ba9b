// The SOAP client declarations as the registry holds them, the requests they
// would send read back with Qt's XML reader, and `alvor soap`.
#include <gtest/gtest.h>
#include <QLibrary>
#include <QProcess>
#include <QXmlStreamReader>
#include <map>

#include "platform/soap/envelope.h"
#include "platform/soap/remotable.h"
#include "platform/soap/soap_registry.h"
#include "webservices/webservices.h"

using namespace alvor::soap;

namespace {

const Registry& registry() {
    alvor::webservices::RegisterWebServices();
    return Registry::instance();
}

const InterfaceInfo& service(const char* name) {
    const InterfaceInfo* found = registry().interfaceNamed(name);
    if (!found) throw std::runtime_error(std::string("no interface ") + name);
    return *found;
}

const OperationInfo& operation(const char* serviceName, const char* name) {
    for (const OperationInfo& o : service(serviceName).operations)
        if (o.name == name) return o;
    throw std::runtime_error(std::string("no operation ") + name);
}

// Element paths ("Envelope/Body/BuscarCTes/inicio") with their namespace,
// attributes and text, in document order.
struct Element {
    QString path, ns, text;
    QXmlStreamAttributes attributes;
};
std::vector<Element> elementsOf(const QString& xml) {
    std::vector<Element> elements;
    QStringList path;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path << reader.name().toString();
            elements.push_back({path.join('/'), reader.namespaceUri().toString(), {}, reader.attributes()});
        } else if (reader.isCharacters() && !reader.isWhitespace() && !elements.empty()) {
            elements.back().text += reader.text();
        } else if (reader.isEndElement()) {
            path.removeLast();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return elements;
}
const Element* find(const std::vector<Element>& elements, const QString& path) {
    for (const Element& e : elements)
        if (e.path == path) return &e;
    return nullptr;
}

}  // namespace

TEST(SoapDeclarations, EachInterfaceOffersItsOperations) {
    struct Case {
        const char* service;
        std::size_t operations;
        BindingStyle style;
        std::vector<const char*> someOperations;
    };
    const Case cases[] = {
        {"ICargas",
         101,
         BindingStyle::Document,
         {"GerarEncaixeRetira", "BuscarCargasPorTransportadorV2", "AtualizarPrevisaoEntrega"}},
        {"ICTe", 42, BindingStyle::Document, {"BuscarAverbacaoCTes", "QuitarTituloCTe", "EnviarCTe"}},
        {"INFe",
         34,
         BindingStyle::Document,
         {"BuscarNotasFiscaisVinculadas", "SolicitarCancelamentoDoPedido", "VincularNotaFiscal"}},
        {"IMDFe", 11, BindingStyle::Document, {"BuscarMDFes", "AtualizarSituacaoMDFeAquaviario"}},
        {"SiviraFullWebServiceSoap",
         27,
         BindingStyle::Document,
         {"sgrImportarProgramacao", "GravarLog", "CancelarViagemPlanejada"}},
        {"SiviraFullWebServiceHttpGet",
         11,
         BindingStyle::HttpGet,
         {"sgrCancelaProgramacao", "CancelarViagemPlanejada"}},
        {"SiviraFullWebServiceHttpPost", 11, BindingStyle::HttpPost, {"Autenticar", "ConsultarPlacaDisponivel"}},
        {"LeitorCarnesWS", 1, BindingStyle::Document, {"xml"}},
        {"WS_CEPPort", 9, BindingStyle::Rpc, {"ConsultaCep", "ConsultaEndereco", "AS_ApplyUpdates", "AS_Execute"}},
    };
    for (const Case& c : cases) {
        const InterfaceInfo& info = service(c.service);
        EXPECT_EQ(info.operations.size(), c.operations) << c.service;
        EXPECT_EQ(info.style, c.style) << c.service;
        QStringList names;
        for (const OperationInfo& o : info.operations) names << o.name;
        EXPECT_EQ(names.removeDuplicates(), 0) << c.service;
        for (const char* name : c.someOperations) EXPECT_TRUE(names.contains(name)) << c.service << " " << name;
    }
    // The plain HTTP interfaces offer operations of the SOAP one, all in strings.
    for (const char* http : {"SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"})
        for (const OperationInfo& o : service(http).operations) {
            EXPECT_NO_THROW(operation("SiviraFullWebServiceSoap", o.name.toUtf8().constData())) << o.name.toStdString();
            for (const ParameterInfo& p : o.parameters) EXPECT_EQ(p.type.kind, ValueKind::String);
        }
}

TEST(SoapDeclarations, SoapActionsAndResultNames) {
    struct Case {
        const char* service;
        const char* operation;
        const char* action;
    };
    const Case cases[] = {
        {"ICargas", "BuscarCarga", "http://tempuri.org/ICargas/BuscarCarga"},
        {"ICTe", "BuscarCTes", "http://tempuri.org/ICTe/BuscarCTes"},
        {"INFe", "IntegrarNotaFiscal", "http://tempuri.org/INFe/IntegrarNotaFiscal"},
        {"IMDFe", "BuscarMDFes", "http://tempuri.org/IMDFe/BuscarMDFes"},
        {"SiviraFullWebServiceSoap", "Autenticar", "http://localhost/sivirafull/Service.asmx/Autenticar"},
        {"SiviraFullWebServiceHttpGet", "Autenticar", ""},
        {"LeitorCarnesWS", "xml", ""},
        {"WS_CEPPort", "ConsultaCep", "urn:ActionWebService#ConsultaCep"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service(c.service).soapActionOf(c.operation), c.action) << c.service << "." << c.operation;

    const OperationInfo& quitar = operation("ICTe", "QuitarTituloCTe");
    EXPECT_EQ(quitar.returnName, "QuitarTituloCTeResult");
    EXPECT_TRUE(quitar.resultNillable);
    EXPECT_EQ(quitar.result.typeName, "RetornoOfboolean2");
    EXPECT_TRUE(operation("ICTe", "BuscarCTes").parameters.at(0).nillable);   // structured
    EXPECT_FALSE(operation("ICTe", "BuscarCTes").parameters.at(1).nillable);  // enumerated
    for (const char* log : {"SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"})
        EXPECT_FALSE(operation(log, "GravarLog").hasResult) << log;
    EXPECT_EQ(operation("SiviraFullWebServiceSoap", "ImportarViagem").parameters.at(1).name, "Senha");
}

// Only the freight operations with a signature here and the postal-code
// look-ups declare their parameters; the rest are names whose parameters
// come with the service descriptions.
TEST(SoapDeclarations, OperationsKnownOnlyByNameAreMarkedSo) {
    std::map<QString, int> undeclared;
    for (const InterfaceInfo& info : registry().interfaces())
        for (const OperationInfo& o : info.operations) {
            if (o.parametersDeclared) continue;
            ++undeclared[info.name];
            EXPECT_TRUE(o.parameters.empty()) << o.name.toStdString();
        }
    const std::map<QString, int> expected = {
        {"ICargas", 101}, {"ICTe", 39}, {"INFe", 34}, {"IMDFe", 11}, {"WS_CEPPort", 7}};
    EXPECT_EQ(undeclared, expected);
    EXPECT_TRUE(operation("ICTe", "QuitarTituloCTe").parametersDeclared);
    EXPECT_TRUE(operation("WS_CEPPort", "ConsultaCep").parametersDeclared);
    EXPECT_TRUE(operation("LeitorCarnesWS", "xml").parametersDeclared);
}

TEST(SoapDeclarations, UnitsRegisterInOrderInterfacesBeforeTypes) {
    EXPECT_EQ(registry().unitsInOrder(), QStringList({"WSIntegracaoRavex", "WSIntegracaoSafeTrace", "WS_CEP", "WSCTe",
                                                      "WSMDFe", "WSNFe", "WSCargas"}));
    // Within a unit: the interface, its SOAP action, its document option,
    // its operations' details, then arrays, classes and enumerations.
    std::vector<Registration::Kind> cte;
    for (const Registration& r : registry().log())
        if (r.unit == "WSCTe" && (cte.empty() || cte.back() != r.kind)) cte.push_back(r.kind);
    const std::vector<Registration::Kind> expected = {
        Registration::Interface,        Registration::SoapAction, Registration::DocumentOption,
        Registration::OperationDetails, Registration::Array,      Registration::Class,
        Registration::ItemName,         Registration::Class,      Registration::Enumeration};
    EXPECT_EQ(cte, expected);
    // Registering again changes nothing.
    const std::size_t before = registry().log().size();
    alvor::webservices::RegisterWebServices();
    EXPECT_EQ(registry().log().size(), before);
}

TEST(SoapTypes, OptionalPropertiesAreWrittenOnlyOnceSetAndRequiredOnesAlways) {
    registry();
    auto dados = Remotable::create("DadosBancarios2");
    EXPECT_FALSE(dados->isStored("Agencia"));
    dados->setText("Agencia", "0123");
    EXPECT_TRUE(dados->isStored("Agencia"));
    EXPECT_FALSE(dados->isStored("NumeroConta"));
    EXPECT_THROW(dados->setText("Banco", "x"), std::invalid_argument);
    EXPECT_THROW(dados->setText("Inexistente", "x"), std::invalid_argument);

    const InterfaceInfo& cte = service("ICTe");
    OperationInfo sample{"Amostra", {{"dados", {ValueKind::Object, "DadosBancarios2"}, {}, true, {}}}, true, {}, {}, {},
                         false};
    Arguments arguments;
    arguments.objects["dados"] = dados.get();
    const auto written = elementsOf(requestFor(cte, sample, arguments));
    EXPECT_NE(find(written, "Envelope/Body/Amostra/dados/Agencia"), nullptr);
    EXPECT_EQ(find(written, "Envelope/Body/Amostra/dados/Agencia")->text, "0123");
    for (const char* unset : {"Banco", "DigitoAgencia", "NumeroConta", "PortadorConta", "TipoContaBanco"})
        EXPECT_EQ(find(written, QString("Envelope/Body/Amostra/dados/") + unset), nullptr) << unset;

    auto cep = Remotable::create("CepStruct");
    cep->setText("cep", "01001000");
    OperationInfo cepSample{
        "Amostra", {{"endereco", {ValueKind::Object, "CepStruct"}, {}, false, {}}}, true, {}, {}, {}, false};
    Arguments cepArguments;
    cepArguments.objects["endereco"] = cep.get();
    const auto cepWritten = elementsOf(requestFor(service("WS_CEPPort"), cepSample, cepArguments));
    for (const char* required : {"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"})
        EXPECT_NE(find(cepWritten, QString("Envelope/Body/Amostra/endereco/") + required), nullptr) << required;
}

// Objects held in properties and elements of object arrays go with their
// owner; the sanitizers' leak check fails this test if any is left behind.
TEST(SoapTypes, AnOwnerFreesItsObjectsAndArrayElements) {
    registry();
    auto page = Remotable::create("PaginacaoOfCTe");
    for (int i = 0; i < 3; ++i) page->appendItem("Itens", Remotable::create("CTe2"));
    auto envelope = Remotable::create("RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2");
    envelope->setObject("Objeto", std::move(page));
    auto dados = Remotable::create("DadosBancarios2");
    dados->setObject("Banco", Remotable::create("Banco2"));
    dados->setObject("PortadorConta", Remotable::create("Pessoa2"));
    dados->setObject("Banco", Remotable::create("Banco2"));  // replacing frees the first one
    EXPECT_EQ(envelope->object("Objeto")->items("Itens").size(), 3u);

    const auto written = elementsOf(requestFor(
        service("ICTe"), {"Amostra", {{"r", {ValueKind::Object, "x"}, {}, true, {}}}, true, {}, {}, {}, false},
        {{}, {{"r", envelope.get()}}}));
    int items = 0;
    for (const Element& e : written) items += e.path == "Envelope/Body/Amostra/r/Objeto/Itens/CTe";
    EXPECT_EQ(items, 3);  // the array's items carry their registered element name
}

TEST(SoapRequests, EachStyleWritesItsOwnRequest) {
    // Document/literal: the operation element in the service namespace, a
    // structured parameter without value as nil.
    const auto document = elementsOf(requestFor(service("ICTe"), operation("ICTe", "BuscarCTes"),
                                                placeholderArguments(operation("ICTe", "BuscarCTes"))));
    const Element* body = find(document, "Envelope/Body/BuscarCTes");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->ns, "http://tempuri.org/");
    EXPECT_EQ(find(document, "Envelope/Body/BuscarCTes/protocolo")
                  ->attributes.value("http://www.w3.org/2001/XMLSchema-instance", "nil"),
              QString("true"));
    EXPECT_EQ(find(document, "Envelope/Body/BuscarCTes/limite")->text, "?");

    // RPC: encoding style on the operation, typed parameters.
    const auto rpc = elementsOf(requestFor(service("WS_CEPPort"), operation("WS_CEPPort", "ConsultaEndereco"),
                                           {{{"limit", "10"}, {"uf", "SP"}}, {}}));
    const Element* call = find(rpc, "Envelope/Body/ConsultaEndereco");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->ns, "urn:ActionWebService");
    EXPECT_EQ(call->attributes.value("http://schemas.xmlsoap.org/soap/envelope/", "encodingStyle"),
              QString("http://schemas.xmlsoap.org/soap/encoding/"));
    EXPECT_EQ(find(rpc, "Envelope/Body/ConsultaEndereco/limit")
                  ->attributes.value("http://www.w3.org/2001/XMLSchema-instance", "type"),
              QString("xsd:int"));

    // Plain HTTP GET: a request line with the parameters in the query.
    EXPECT_EQ(requestFor(service("SiviraFullWebServiceHttpGet"), operation("SiviraFullWebServiceHttpGet", "Autenticar"),
                         {{{"Login", "ana"}, {"Senha", "s&1"}}, {}}),
              "GET http://localhost/sivirafull/Service.asmx/Autenticar?Login=ana&Senha=s%261\n");
}

TEST(SoapDeclarations, TheModuleLibraryRegistersThemWhenLoaded) {
    // This process has not registered anything before the library loads
    // only if no earlier case ran in it; CTest runs each case alone.
    QLibrary library(ALVOR_MODULE_LIBRARY);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_EQ(Registry::instance().unitsInOrder().size(), 7);
    reinterpret_cast<void (*)()>(library.resolve("LibExit"))();
}

TEST(SoapCommand, ListsTheServicesAndShowsAnOperation) {
    auto run = [](const QStringList& args) {
        QProcess process;
        process.start(ALVOR_BINARY, args);
        process.waitForFinished(60000);
        return std::make_tuple(process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                               QString::fromUtf8(process.readAllStandardError()));
    };
    const auto [listed, listing, listErrors] = run({"soap"});
    EXPECT_EQ(listed, 0) << listErrors.toStdString();
    for (const char* name :
         {"WSCargas", "ICargas (document/literal, 101 operations)", "WS_CEP", "RetornarNFsEntregues"})
        EXPECT_TRUE(listing.contains(name)) << name;

    const auto [shown, shownText, shownErrors] = run({"soap", "show", "QuitarTituloCTe"});
    EXPECT_EQ(shown, 0) << shownErrors.toStdString();
    EXPECT_TRUE(shownText.contains("SOAP action: http://tempuri.org/ICTe/QuitarTituloCTe"));
    EXPECT_TRUE(shownText.contains("valorDesconto: decimal"));
    EXPECT_TRUE(shownText.contains("<QuitarTituloCTe>")) << shownText.toStdString();

    // An operation known only by name shows no request: an empty body is not
    // what the service would be sent. SolicitarCancelamentoDoPedido is on two
    // interfaces.
    struct Case {
        const char* operation;
        int shown;
    };
    for (const Case c : {Case{"BuscarCarga", 1}, Case{"SolicitarCancelamentoDoPedido", 2}, Case{"AS_Execute", 1}}) {
        const auto [code, text, errors] = run({"soap", "show", c.operation});
        EXPECT_EQ(code, 0) << errors.toStdString();
        EXPECT_EQ(text.count("parameters: not declared"), c.shown) << text.toStdString();
        EXPECT_EQ(text.count("request: none shown, as the parameters are not declared"), c.shown) << text.toStdString();
        EXPECT_FALSE(text.contains("Envelope")) << text.toStdString();
        EXPECT_FALSE(text.contains("<" + QString(c.operation))) << text.toStdString();
    }

    // GravarLog answers nothing on any of its three interfaces; its request
    // is shown on each.
    const auto [logged, logText, logErrors] = run({"soap", "show", "GravarLog"});
    EXPECT_EQ(logged, 0) << logErrors.toStdString();
    EXPECT_EQ(logText.count("result: none"), 3) << logText.toStdString();
    EXPECT_EQ(logText.count("result: "), 3) << logText.toStdString();
    EXPECT_TRUE(logText.contains("GET http://localhost/sivirafull/Service.asmx/GravarLog?Login=?&Senha=?"))
        << logText.toStdString();
    EXPECT_TRUE(logText.contains("<GravarLog")) << logText.toStdString();

    const auto [unknown, unknownText, unknownErrors] = run({"soap", "show", "NaoExiste"});
    EXPECT_EQ(unknown, 1);
    EXPECT_TRUE(unknownErrors.contains("NaoExiste"));
}
