// The request a declared operation would send: a SOAP 1.1 envelope in the
// interface's style (document/literal or RPC-encoded), or for the plain HTTP
// bindings the request line and form body. Used to show declarations; the
// module sends nothing.
#pragma once

#include <QString>
#include <map>

#include "remotable.h"
#include "soap_registry.h"

namespace alvor::soap {

// One call's argument values by parameter name: text for scalars, an object
// for structured parameters. A parameter without a value is written as nil
// when nillable, else as an empty element.
struct Arguments {
    std::map<QString, QString> text;
    std::map<QString, const Remotable*> objects;
};

QString requestFor(const InterfaceInfo& service, const OperationInfo& operation, const Arguments& arguments);

// Arguments with "?" for every scalar parameter, to show a request's shape.
Arguments placeholderArguments(const OperationInfo& operation);

}  // namespace alvor::soap
