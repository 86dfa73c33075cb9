// Velm created by its identifier from the built program folder, as the program does for every
// conversion, and its methods called by name with arguments by reference.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/com/com.h"
#include "platform/vb/error.h"

namespace {

const QString kProgramFolder = QStringLiteral(VELMS_PROGRAM_DIR);

std::shared_ptr<com::Object> createVelm() { return com::CreateObject(QStringLiteral("VelmGeo.Velm"), kProgramFolder); }

}  // namespace

// The build registered the class in the program folder's registry file.
TEST(VelmByName, BuildRegisteredTheClass) {
    QFile reg(com::registryPath(kProgramFolder));
    ASSERT_TRUE(reg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(reg.readAll().contains("VelmGeo.Velm\tlibVelmGeo.so\tVelmGeo_CreateVelm"));
}

// Create, call IdoToUtm with five by-reference arguments, release; again for every conversion.
TEST(VelmByName, IdoToUtmWithFiveArgumentsByReference) {
    for (int n = 0; n < 3; ++n) {
        const auto velm = createVelm();
        com::Args args{QVariant(35.681236), QVariant(139.767125), QVariant(0.0), QVariant(0.0), QVariant(short(0))};
        EXPECT_EQ(velm->invoke(QStringLiteral("IdoToUtm"), args), QVariant(true));
        EXPECT_NEAR(args[2].toDouble(), 3948901.1896, 1e-3);
        EXPECT_NEAR(args[3].toDouble(), 388449.0089, 1e-3);
        EXPECT_EQ(args[4].toInt(), 54);
        EXPECT_EQ(args[0].toDouble(), 35.681236);
    }
}

TEST(VelmByName, NamesTypesAndErrors) {
    const auto velm = createVelm();
    // Names without regard to case; a Sub returns no value.
    com::Args dms{QVariant(35), QVariant(40), QVariant(30.0), QVariant(139), QVariant(45), QVariant(0.0),
                  QVariant(), QVariant()};
    EXPECT_FALSE(velm->invoke(QStringLiteral("convidod"), dms).isValid());
    EXPECT_DOUBLE_EQ(dms[6].toDouble(), 35.675);
    EXPECT_DOUBLE_EQ(dms[7].toDouble(), 139.75);

    com::Args mesh{QVariant(35.681236), QVariant(139.767125), QVariant(), QVariant(), QVariant()};
    EXPECT_EQ(velm->invoke(QStringLiteral("Get3MeshCode"), mesh), QVariant(true));
    EXPECT_EQ(mesh[2].toString() + mesh[3].toString() + mesh[4].toString(), u"53396411");

    com::Args zone0{QVariant(35.0), QVariant(139.0), QVariant(short(0)), QVariant(1.0), QVariant(2.0)};
    EXPECT_EQ(velm->invoke(QStringLiteral("IdotoHei"), zone0), QVariant(false));
    EXPECT_EQ(zone0[3].toDouble(), 1.0);

    auto error = [&](const QString& name, com::Args a) {
        try {
            velm->invoke(name, a);
        } catch (const vb::Error& e) {
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(error(QStringLiteral("IdoToUtm2"), {}), vb::err::NoSuchMethod);
    EXPECT_EQ(error(QStringLiteral("IdoToUtm"), {QVariant(35.0), QVariant(139.0)}), vb::err::WrongArgumentCount);
    // An overflow fails the call (it is not a False result); the zone written before it stays.
    com::Args over{QVariant(35.0), QVariant(32586.0), QVariant(1.0), QVariant(2.0), QVariant(short(0))};
    try {
        velm->invoke(QStringLiteral("IdoToUtm"), over);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::Overflow);
    }
    EXPECT_EQ(over[4].toInt(), 5462);
    EXPECT_EQ(over[2].toDouble(), 1.0);
    EXPECT_EQ(error(QStringLiteral("ConvIdo"), {QVariant(40000.0), QVariant(0.0), {}, {}, {}, {}, {}, {}}),
              vb::err::Overflow);
}

// UtmToIdo by name leaves the reduced northing and easting in the caller's variants.
TEST(VelmByName, UtmToIdoRewritesItsArguments) {
    const auto velm = createVelm();
    com::Args args{QVariant(3874485.7141), QVariant(317505.68), QVariant(short(54)), QVariant(), QVariant()};
    EXPECT_EQ(velm->invoke(QStringLiteral("UtmToIdo"), args), QVariant(true));
    EXPECT_NEAR(args[3].toDouble(), 35.0, 1e-7);
    EXPECT_NEAR(args[4].toDouble(), 139.0, 1e-7);
    EXPECT_DOUBLE_EQ(args[0].toDouble(), 3874485.7141 / 0.9996);
    EXPECT_DOUBLE_EQ(args[1].toDouble(), (317505.68 - 500000) / 0.9996);
}
