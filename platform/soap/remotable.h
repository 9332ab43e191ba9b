// An instance of a registered structured type: its property values, the
// "specified" flag of each optional property, and the objects it owns.
//
// An object owns the objects held in its properties and every element of its
// object arrays: they go with it. An optional property is written into a
// message only once it has been set (its stored test); a required one always.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "soap_registry.h"

namespace alvor::soap {

class Remotable {
public:
    explicit Remotable(const ClassInfo& type);
    // Makes an instance of a registered class; throws std::invalid_argument
    // for a class nobody registered.
    static std::unique_ptr<Remotable> create(const QString& className);

    Remotable(const Remotable&) = delete;
    Remotable& operator=(const Remotable&) = delete;
    ~Remotable();

    const ClassInfo& type() const { return *type_; }

    // Setters store the value and mark an optional property as specified.
    // Each throws std::invalid_argument for a property the type does not have
    // or whose kind does not take that value.
    void setText(const QString& property, const QString& value);
    void setObject(const QString& property, std::unique_ptr<Remotable> value);
    void appendItem(const QString& property, std::unique_ptr<Remotable> item);
    void appendText(const QString& property, const QString& item);

    // The stored test: required properties are always stored, optional ones
    // once set.
    bool isStored(const QString& property) const;

    QString text(const QString& property) const;
    const Remotable* object(const QString& property) const;
    const std::vector<std::unique_ptr<Remotable>>& items(const QString& property) const;
    const QStringList& texts(const QString& property) const;

private:
    struct Slot {
        QString text;
        std::unique_ptr<Remotable> object;
        std::vector<std::unique_ptr<Remotable>> items;
        QStringList texts;
        bool specified = false;
    };
    Slot& slotFor(const QString& property, bool (*accepts)(const TypeRef&));
    const Slot& slotFor(const QString& property) const;

    const ClassInfo* type_;
    std::vector<Slot> slots_;  // parallel to type_->properties
};

}  // namespace alvor::soap
