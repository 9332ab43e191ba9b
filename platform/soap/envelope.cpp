#include "envelope.h"

#include <QUrlQuery>
#include <QXmlStreamWriter>

namespace alvor::soap {

namespace {

const QString kSoapEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";
const QString kSoapEncoding = "http://schemas.xmlsoap.org/soap/encoding/";
const QString kXsi = "http://www.w3.org/2001/XMLSchema-instance";
const QString kXsd = "http://www.w3.org/2001/XMLSchema";

QString xsdTypeOf(const TypeRef& type) {
    switch (type.kind) {
    case ValueKind::Integer: return "xsd:int";
    case ValueKind::Decimal: return "xsd:decimal";
    case ValueKind::Boolean: return "xsd:boolean";
    case ValueKind::DateTime: return "xsd:dateTime";
    default: return "xsd:string";
    }
}

class BodyWriter {
public:
    BodyWriter(QXmlStreamWriter& xml, bool rpc) : xml_(xml), rpc_(rpc) {}

    void writeParameter(const ParameterInfo& p, const Arguments& arguments) {
        const auto object = arguments.objects.find(p.name);
        const auto text = arguments.text.find(p.name);
        if (object != arguments.objects.end() && object->second) {
            writeObject(p.name, *object->second, p.xmlNamespace);
        } else if (text != arguments.text.end()) {
            xml_.writeStartElement(p.name);
            if (rpc_) xml_.writeAttribute(kXsi, "type", xsdTypeOf(p.type));
            xml_.writeCharacters(text->second);
            xml_.writeEndElement();
        } else {
            xml_.writeStartElement(p.name);
            if (p.nillable) xml_.writeAttribute(kXsi, "nil", "true");
            xml_.writeEndElement();
        }
    }

private:
    // Properties in declaration order; an optional one only when it was set.
    void writeObject(const QString& element, const Remotable& value, const QString& ns) {
        const QString typeNs = !value.type().xmlNamespace.isEmpty() ? value.type().xmlNamespace : ns;
        xml_.writeStartElement(element);
        for (const PropertyInfo& property : value.type().properties) {
            if (!value.isStored(property.name)) continue;
            writeProperty(property, value, typeNs);
        }
        xml_.writeEndElement();
    }

    void writeProperty(const PropertyInfo& property, const Remotable& value, const QString& ns) {
        switch (property.type.kind) {
        case ValueKind::Object:
            if (const Remotable* child = value.object(property.name)) {
                writeObject(property.name, *child, ns);
            } else {
                xml_.writeStartElement(ns, property.name);
                xml_.writeAttribute(kXsi, "nil", "true");
                xml_.writeEndElement();
            }
            return;
        case ValueKind::Array: {
            xml_.writeStartElement(ns, property.name);
            const QString item = property.arrayItemName.isEmpty() ? property.type.typeName : property.arrayItemName;
            for (const auto& child : value.items(property.name)) writeObject(item, *child, ns);
            for (const QString& text : value.texts(property.name)) xml_.writeTextElement(ns, item, text);
            xml_.writeEndElement();
            return;
        }
        default: xml_.writeTextElement(ns, property.name, value.text(property.name));
        }
    }

    QXmlStreamWriter& xml_;
    bool rpc_;
};

QString soapRequest(const InterfaceInfo& service, const OperationInfo& operation, const Arguments& arguments) {
    const bool rpc = service.style == BindingStyle::Rpc;
    QString out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeNamespace(kSoapEnvelope, "soap");
    xml.writeNamespace(kXsi, "xsi");
    if (rpc) {
        xml.writeNamespace(kXsd, "xsd");
        xml.writeNamespace(service.xmlNamespace, "ns1");
    } else {
        xml.writeDefaultNamespace(service.xmlNamespace);
    }
    xml.writeStartElement(kSoapEnvelope, "Envelope");
    xml.writeStartElement(kSoapEnvelope, "Body");
    xml.writeStartElement(service.xmlNamespace, operation.name);
    if (rpc) xml.writeAttribute(kSoapEnvelope, "encodingStyle", kSoapEncoding);
    BodyWriter body(xml, rpc);
    for (const ParameterInfo& p : operation.parameters) body.writeParameter(p, arguments);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QString httpRequest(const InterfaceInfo& service, const OperationInfo& operation, const Arguments& arguments) {
    QUrlQuery query;
    for (const ParameterInfo& p : operation.parameters) {
        const auto text = arguments.text.find(p.name);
        query.addQueryItem(p.name, text != arguments.text.end() ? text->second : QString());
    }
    const QString path = service.address + "/" + operation.name;
    const QString fields = query.toString(QUrl::FullyEncoded);
    if (service.style == BindingStyle::HttpGet) return "GET " + path + (fields.isEmpty() ? "" : "?" + fields) + "\n";
    return "POST " + path + "\nContent-Type: application/x-www-form-urlencoded\n\n" + fields + "\n";
}

}  // namespace

QString requestFor(const InterfaceInfo& service, const OperationInfo& operation, const Arguments& arguments) {
    if (service.style == BindingStyle::HttpGet || service.style == BindingStyle::HttpPost)
        return httpRequest(service, operation, arguments);
    return soapRequest(service, operation, arguments);
}

Arguments placeholderArguments(const OperationInfo& operation) {
    Arguments arguments;
    for (const ParameterInfo& p : operation.parameters)
        if (!p.type.isObjectValued()) arguments.text[p.name] = "?";
    return arguments;
}

}  // namespace alvor::soap
