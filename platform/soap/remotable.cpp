#include "remotable.h"

#include <stdexcept>

namespace alvor::soap {

namespace {

bool takesText(const TypeRef& t) { return !t.isObjectValued(); }
bool takesObject(const TypeRef& t) { return t.kind == ValueKind::Object; }
bool isArray(const TypeRef& t) { return t.kind == ValueKind::Array; }

[[noreturn]] void refuse(const ClassInfo& type, const QString& property, const char* why) {
    throw std::invalid_argument(
        QString("%1.%2: %3").arg(type.className, property, QString::fromLatin1(why)).toStdString());
}

}  // namespace

Remotable::Remotable(const ClassInfo& type) : type_(&type), slots_(type.properties.size()) {}

std::unique_ptr<Remotable> Remotable::create(const QString& className) {
    const ClassInfo* type = Registry::instance().classNamed(className);
    if (!type) throw std::invalid_argument(("no remotable class is registered as " + className).toStdString());
    return std::make_unique<Remotable>(*type);
}

// Owned objects and array elements go with their owner (the slots' owning
// pointers), each taken out of its field before it is destroyed.
Remotable::~Remotable() {
    for (Slot& slot : slots_) {
        std::unique_ptr<Remotable> owned = std::move(slot.object);
        owned.reset();
        for (auto& item : slot.items) item.reset();
        slot.items.clear();
    }
}

Remotable::Slot& Remotable::slotFor(const QString& property, bool (*accepts)(const TypeRef&)) {
    for (std::size_t i = 0; i < type_->properties.size(); ++i) {
        if (type_->properties[i].name != property) continue;
        if (!accepts(type_->properties[i].type)) refuse(*type_, property, "the property does not take this value");
        return slots_[i];
    }
    refuse(*type_, property, "no such property");
}

const Remotable::Slot& Remotable::slotFor(const QString& property) const {
    for (std::size_t i = 0; i < type_->properties.size(); ++i)
        if (type_->properties[i].name == property) return slots_[i];
    refuse(*type_, property, "no such property");
}

void Remotable::setText(const QString& property, const QString& value) {
    Slot& slot = slotFor(property, takesText);
    slot.text = value;
    slot.specified = true;
}

void Remotable::setObject(const QString& property, std::unique_ptr<Remotable> value) {
    Slot& slot = slotFor(property, takesObject);
    slot.object = std::move(value);
    slot.specified = true;
}

void Remotable::appendItem(const QString& property, std::unique_ptr<Remotable> item) {
    Slot& slot = slotFor(property, isArray);
    slot.items.push_back(std::move(item));
    slot.specified = true;
}

void Remotable::appendText(const QString& property, const QString& item) {
    Slot& slot = slotFor(property, isArray);
    slot.texts << item;
    slot.specified = true;
}

bool Remotable::isStored(const QString& property) const {
    const PropertyInfo* info = type_->property(property);
    if (!info) refuse(*type_, property, "no such property");
    return !info->optional || slotFor(property).specified;
}

QString Remotable::text(const QString& property) const { return slotFor(property).text; }
const Remotable* Remotable::object(const QString& property) const { return slotFor(property).object.get(); }
const std::vector<std::unique_ptr<Remotable>>& Remotable::items(const QString& property) const {
    return slotFor(property).items;
}
const QStringList& Remotable::texts(const QString& property) const { return slotFor(property).texts; }

}  // namespace alvor::soap
