// The COM stand-in: the registry file, creation by identifier and every way creation can fail,
// and late-bound calls with by-reference arguments.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/com/com.h"
#include "platform/vb/error.h"

namespace {

class ComTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path();
        // Each registration names its library by a bare file name inside the program folder, so
        // the test plugin is copied in under the name the tests register.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMS_COM_TESTPLUGIN), folder_ + QStringLiteral("/libtestplugin.so")));
    }
    // Returns the error number that creating the object raises, or 0 if creation succeeds.
    int createError(const QString& progId) {
        try {
            com::CreateObject(progId, folder_);
        } catch (const vb::Error& e) {
            return e.Number();
        }
        return 0;
    }
    QTemporaryDir dir_;
    QString folder_;
};

}  // namespace

TEST_F(ComTest, RegistrationsAreAddedReplacedAndRemoved) {
    com::registerClass(folder_, QStringLiteral("Test.Counter"), QStringLiteral("libtestplugin.so"),
                       QStringLiteral("CreateNothing"));
    com::registerClass(folder_, QStringLiteral("Test.Other"), QStringLiteral("libother.so"), QStringLiteral("Make"));
    // This id differs from the first only in case, so its line replaces that registration instead
    // of adding one; the file keeps the newer spelling and factory.
    com::registerClass(folder_, QStringLiteral("test.counter"), QStringLiteral("libtestplugin.so"),
                       QStringLiteral("CreateCounter"));
    QFile file(com::registryPath(folder_));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("libtestplugin.so"), 1);  // replaced, not added twice
    EXPECT_TRUE(text.contains("test.counter\tlibtestplugin.so\tCreateCounter\n"));
    EXPECT_TRUE(text.contains("Test.Other\tlibother.so\tMake\n"));

    // Lookup ignores case too: "TEST.COUNTER" finds the line written as "test.counter".
    const auto found = com::findClass(folder_, QStringLiteral("TEST.COUNTER"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->factorySymbol, u"CreateCounter");
    // Removal matches ignoring case as well, so the other registration is left in place.
    com::unregisterClass(folder_, QStringLiteral("Test.Counter"));
    EXPECT_FALSE(com::findClass(folder_, QStringLiteral("Test.Counter")));
    EXPECT_TRUE(com::findClass(folder_, QStringLiteral("Test.Other")));
}

// A registration may name only a file of the program folder, so a registry line cannot make the
// program load a library from anywhere else.
TEST_F(ComTest, MalformedRegistrationsAreRefused) {
    // Each case breaks one field: a parent path, an absolute path, a space in the id, a space in
    // the symbol, and an empty id.
    struct Case {
        const char *id, *lib, *sym;
    } cases[] = {{"Test.X", "../libtestplugin.so", "CreateCounter"},
                 {"Test.X", "/tmp/libtestplugin.so", "CreateCounter"},
                 {"Test X", "libtestplugin.so", "CreateCounter"},
                 {"Test.X", "libtestplugin.so", "Create Counter"},
                 {"", "libtestplugin.so", "CreateCounter"}};
    for (const auto& c : cases) {
        EXPECT_THROW(com::registerClass(folder_, QString::fromLatin1(c.id), QString::fromLatin1(c.lib),
                                        QString::fromLatin1(c.sym)),
                     vb::Error)
            << c.id << " " << c.lib << " " << c.sym;
    }
    // A hand-edited line with a path is not loaded either.
    QFile file(com::registryPath(folder_));
    // Writing the registry directly skips the checks in registerClass and truncates the lines
    // written so far.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("Test.Path\t" + folder_.toUtf8() + "/libtestplugin.so\tCreateCounter\n"));
    file.close();
    // The path is refused when the object is created, and that refusal is reported as the same
    // creation error as every other failure.
    EXPECT_EQ(createError(QStringLiteral("Test.Path")), vb::err::CannotCreateObject);
}

TEST_F(ComTest, EveryCreationFailureIs429) {
    com::registerClass(folder_, QStringLiteral("Test.NoLibrary"), QStringLiteral("libmissing.so"),
                       QStringLiteral("CreateCounter"));
    com::registerClass(folder_, QStringLiteral("Test.NoSymbol"), QStringLiteral("libtestplugin.so"),
                       QStringLiteral("CreateMissing"));
    com::registerClass(folder_, QStringLiteral("Test.Null"), QStringLiteral("libtestplugin.so"),
                       QStringLiteral("CreateNothing"));
    com::registerClass(folder_, QStringLiteral("Test.Throws"), QStringLiteral("libtestplugin.so"),
                       QStringLiteral("CreateThrowing"));
    // An unregistered id, a missing library, a missing symbol, a factory returning null and a
    // factory that throws all give the same error number.
    for (const char* id : {"Test.Unregistered", "Test.NoLibrary", "Test.NoSymbol", "Test.Null", "Test.Throws"}) {
        EXPECT_EQ(createError(QString::fromLatin1(id)), vb::err::CannotCreateObject) << id;
    }
    // No registry file at all.
    QTemporaryDir empty;
    // Only the error type is checked here, not its number.
    EXPECT_THROW(com::CreateObject(QStringLiteral("Test.Counter"), empty.path()), vb::Error);
}

TEST_F(ComTest, MethodsByNameWithArgumentsByReference) {
    com::registerClass(folder_, QStringLiteral("Test.Counter"), QStringLiteral("libtestplugin.so"),
                       QStringLiteral("CreateCounter"));
    // The id is matched ignoring case, as in the registry lookups.
    const auto obj = com::CreateObject(QStringLiteral("test.COUNTER"), folder_);
    // invoke takes the arguments by reference and writes each parameter back into its slot.
    com::Args args{QVariant(7), QVariant(90.5)};
    // The method name is matched ignoring case; 7 + 90.5 = 97.5 is below 100, so true, and the
    // total is written back while step keeps its value.
    EXPECT_EQ(obj->invoke(QStringLiteral("aDD"), args), QVariant(true));
    EXPECT_EQ(args[1].toDouble(), 97.5);
    EXPECT_EQ(args[0].toInt(), 7);
    // The updated arguments carry over: 97.5 + 7 = 104.5 is not below 100, so false.
    EXPECT_EQ(obj->invoke(QStringLiteral("Add"), args), QVariant(false));
    EXPECT_EQ(args[1].toDouble(), 104.5);

    // Arguments are converted as automation does: Empty is 0, a number text is a number, a double
    // for a 16-bit parameter rounds halves to even; anything else is a type mismatch, and too large
    // a value an overflow.
    com::Args loose{QVariant(QStringLiteral("2.5")), QVariant()};
    // "2.5" becomes 2.5 and rounds half to even to 2 for the 16-bit step; Empty becomes 0, so the
    // total is 0 + 2 = 2.0, and both conversions are written back.
    obj->invoke(QStringLiteral("Add"), loose);
    EXPECT_EQ(loose[0].toInt(), 2);
    EXPECT_EQ(loose[1].toDouble(), 2.0);
    // Takes the arguments by value, so each call below works on its own copy.
    auto callError = [&](const QString& name, com::Args a) {
        try {
            obj->invoke(name, a);
        } catch (const vb::Error& e) {
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(callError(QStringLiteral("Add"), {QVariant(QStringLiteral("seven")), QVariant(1.0)}), vb::err::TypeMismatch);
    // 40000 is outside the 16-bit range, whose largest value is 32767.
    EXPECT_EQ(callError(QStringLiteral("Add"), {QVariant(40000), QVariant(1.0)}), vb::err::Overflow);
    // Fewer arguments than the method's two parameters.
    EXPECT_EQ(callError(QStringLiteral("Add"), {QVariant(1)}), vb::err::WrongArgumentCount);
    EXPECT_EQ(callError(QStringLiteral("Subtract"), {QVariant(1), QVariant(1.0)}), vb::err::NoSuchMethod);
}

// Fail doubles the text and, since 3 is not negative, negates the value before it throws; both
// writes must survive the exception.
TEST_F(ComTest, WritesBeforeAFailureReachTheCaller) {
    com::registerClass(folder_, QStringLiteral("Test.Counter"), QStringLiteral("libtestplugin.so"),
                       QStringLiteral("CreateCounter"));
    const auto obj = com::CreateObject(QStringLiteral("Test.Counter"), folder_);
    com::Args args{QVariant(QStringLiteral("ab")), QVariant(3.0)};
    try {
        obj->invoke(QStringLiteral("Fail"), args);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::InvalidProcedureCall);
    }
    EXPECT_EQ(args[0].toString(), u"abab");
    EXPECT_EQ(args[1].toDouble(), -3.0);
}
