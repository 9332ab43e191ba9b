// The SOAP client declarations the module carries. Nothing in the module calls
// these services; the declarations are registered so that the registry holds
// their interfaces, names, namespaces and styles.
#pragma once

namespace alvor::webservices {

// Registers the seven services' declarations, in this order: trip tracking,
// meat traceability, postal codes, then the freight services for CT-e, MDF-e,
// NF-e and loads. Runs while the module library loads, before its start-up;
// a second call in the same process changes nothing.
void RegisterWebServices();

}  // namespace alvor::webservices
