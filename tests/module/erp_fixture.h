// A small ERP database for the module's tests: three companies (one with a
// bitmap logo, one with a broken logo, one with none), every company granted
// to the session user, in a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "platform/oradb/erp_database.h"

inline QByteArray bitmapBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

struct ErpFixture {
    QTemporaryDir folder;
    QString path;

    ErpFixture() {
        path = folder.filePath("erp.db");
        auto db = alvor::oradb::ErpDatabaseWriter::create(path);
        using alvor::data::Variant;
        db->insert("ALVOR_FIS.EMPRESA", {{"CODIGO_EMPRESA", Variant(1)},
                                         {"RAZAO_SOCIAL", Variant("Frangos e Pães Ltda")},
                                         {"LOGOTIPO", Variant::fromBlob(bitmapBytes(8, 5))}});
        db->insert("ALVOR_FIS.EMPRESA", {{"CODIGO_EMPRESA", Variant(3)},
                                         {"RAZAO_SOCIAL", Variant("Frigorífico São Jorge")},
                                         {"LOGOTIPO", Variant::fromBlob(QByteArray("BM\x10\x00not a bitmap", 16))}});
        db->insert("ALVOR_FIS.EMPRESA",
                   {{"CODIGO_EMPRESA", Variant(5)}, {"RAZAO_SOCIAL", Variant("distribuidora sem logo")}});
        for (double company : {1.0, 3.0, 5.0}) db->grantCompany("ALVOR", company);
    }
};
