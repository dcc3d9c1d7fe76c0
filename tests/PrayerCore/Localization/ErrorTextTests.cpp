// Errors told in the user's language: the system's reasons, and storage errors built from translated
// parts around their path, through the shipped translation tables.
#include "PrayerCore/Localization/ErrorText.hpp"
#include "platform/storage/DocumentFile.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// With LOCPATH set, the C library's newlocale keeps the search path it builds from it and never frees it;
// the leak checker of the sanitizer build would report those few bytes. Only that allocation is excused.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:__argz_add_sep\n";
}

using namespace PrayerCore;
using platform::StorageError;
using Action = StorageError::Action;

namespace {

const AppLanguage english = AppLanguage::english();
const AppLanguage indonesian = AppLanguage::indonesian();

// Sets an environment variable (or removes it, for none) for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedVariable() { set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(ErrorText, TheCommonSystemReasonsComeFromTheTables)
{
    const struct {
        int error;
        const char* english;
        const char* indonesian;
    } cases[] = {
        {ENOENT, "No such file or folder", "Berkas atau folder tidak ditemukan"},
        {EACCES, "Permission denied", "Akses ditolak"},
        {EPERM, "Permission denied", "Akses ditolak"},
        {EROFS, "The file system is read-only", "Sistem berkas hanya dapat dibaca"},
        {ENOSPC, "No space left on the disk", "Ruang disk sudah habis"},
        {EFBIG, "The file is too large", "Berkas terlalu besar"},
        {EISDIR, "It is a folder, not a file", "Itu folder, bukan berkas"},
        {ENOTDIR, "Part of the path is not a folder", "Sebagian jalurnya bukan folder"},
        {EIO, "The disk reported an input/output error", "Disk melaporkan kesalahan masukan/keluaran"},
        {EDQUOT, "The disk quota is used up", "Kuota disk sudah habis"},
        {ENAMETOOLONG, "The name is too long", "Namanya terlalu panjang"},
        {ELOOP, "Too many links in the path, or a link that leads to itself",
         "Terlalu banyak tautan di jalurnya, atau ada tautan yang mengarah ke dirinya sendiri"},
        {EMLINK, "There are too many links to the file or folder", "Terlalu banyak tautan ke berkas atau folder itu"},
        {EMFILE, "Too many files are open", "Terlalu banyak berkas yang terbuka"},
        {ENFILE, "Too many files are open", "Terlalu banyak berkas yang terbuka"},
        {EBUSY, "It is in use", "Sedang digunakan"},
        {ETXTBSY, "It is in use", "Sedang digunakan"},
        {EXDEV, "It cannot be moved to another file system", "Tidak dapat dipindahkan ke sistem berkas lain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(systemReasonText(c.error, english), c.english);
        EXPECT_EQ(systemReasonText(c.error, indonesian), c.indonesian);
    }
}

// The C library's words follow LANGUAGE (a desktop often sets "en_US:en"), not the language chosen in the
// program. Whatever LANGUAGE says, and whether or not the system could give the C library's Indonesian,
// an export into a folder that is a link to itself is told wholly in Indonesian, and a reason outside the
// tables too, by its number; English keeps the C library's own English words.
TEST(ErrorText, TheReasonIsInTheUsersLanguageWhateverLANGUAGESays)
{
    storage_test::TemporaryFolder folder;
    const std::filesystem::path loop = folder.path() / "loop";
    std::filesystem::create_symlink("loop", loop);
    const std::filesystem::path file = loop / "Prayer-Times.csv";

    // A folder of locales of the test's own, with the Indonesian locale built into it where this system
    // has its sources (the C library remembers a locale it did not find in a folder, so it starts empty).
    storage_test::TemporaryFolder locales;
    const bool indonesianLocale =
        std::filesystem::exists("/usr/share/i18n/locales/id_ID")
        && std::system(("localedef -i id_ID -f UTF-8 '" + (locales.path() / "id_ID.UTF-8").string() + "' >/dev/null 2>&1")
                           .c_str())
               == 0;
    const ScopedVariable path("LOCPATH", locales.path().string());

    for (const std::optional<std::string>& variable :
         {std::optional<std::string>("en_US:en"), std::optional<std::string>("de"), std::optional<std::string>()}) {
        SCOPED_TRACE("LANGUAGE=" + variable.value_or("(none)") + (indonesianLocale ? ", id_ID built" : ""));
        const ScopedVariable language("LANGUAGE", variable);
        try {
            platform::DocumentFile::write(file, "Date,Fajr\n");
            ADD_FAILURE() << "a path through a link to itself was written";
        } catch (const StorageError& error) {
            ASSERT_EQ(error.systemError(), ELOOP) << error.what();
            EXPECT_EQ(errorText(error, indonesian),
                      "Tidak dapat menulis " + file.string()
                          + ": Terlalu banyak tautan di jalurnya, atau ada tautan yang mengarah ke dirinya sendiri.");
            EXPECT_EQ(errorText(error, english),
                      "Could not write " + file.string() + ": Too many links in the path, or a link that leads to itself.");
        }
        EXPECT_EQ(systemReasonText(ENOTSUP, indonesian), "Kesalahan sistem 95");
        EXPECT_EQ(systemReasonText(EPROTO, indonesian), "Kesalahan sistem 71");
        EXPECT_EQ(systemReasonText(ENOTSUP, english), "Operation not supported");
        EXPECT_EQ(systemReasonText(EPROTO, english), "Protocol error");
    }
}

TEST(ErrorText, StorageErrorsAreToldFromTranslatedPartsAroundThePath)
{
    const struct {
        StorageError error;
        const char* english;
        const char* indonesian;
    } cases[] = {
        {StorageError(Action::write, "/data/missing/Prayer-Times.csv", ENOENT),
         "Could not write /data/missing/Prayer-Times.csv: No such file or folder.",
         "Tidak dapat menulis /data/missing/Prayer-Times.csv: Berkas atau folder tidak ditemukan."},
        {StorageError::notRegularFile(Action::write, "/data/a pipe"),
         "Could not write /data/a pipe: It is not a regular file.",
         "Tidak dapat menulis /data/a pipe: Itu bukan berkas biasa."},
        {StorageError(Action::readBeforeChange, "/config/orvessa/settings.plist", EISDIR),
         "Could not read /config/orvessa/settings.plist: It is a folder, not a file. It was left as it is.",
         "Tidak dapat membaca /config/orvessa/settings.plist: Itu folder, bukan berkas. Berkas itu dibiarkan apa "
         "adanya."},
        {StorageError(Action::createFile, "/media/disc", EROFS),
         "Could not create a file in /media/disc: The file system is read-only.",
         "Tidak dapat membuat berkas di /media/disc: Sistem berkas hanya dapat dibaca."},
        {StorageError(Action::createTemporary, "/config/orvessa", ENOSPC),
         "Could not create a file in /config/orvessa: No space left on the disk.",
         "Tidak dapat membuat berkas di /config/orvessa: Ruang disk sudah habis."},
        {StorageError(Action::overwrite, "/shared/times.csv", EACCES),
         "Could not write /shared/times.csv: Permission denied. Its folder takes no new files.",
         "Tidak dapat menulis /shared/times.csv: Akses ditolak. Foldernya tidak menerima berkas baru."},
        // A path is shown as it is, even where it looks like a placeholder.
        {StorageError(Action::write, "/data/{reason}.csv", EFBIG),
         "Could not write /data/{reason}.csv: The file is too large.",
         "Tidak dapat menulis /data/{reason}.csv: Berkas terlalu besar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.what());
        EXPECT_EQ(storageErrorText(c.error, english), c.english);
        EXPECT_EQ(storageErrorText(c.error, indonesian), c.indonesian);
        EXPECT_EQ(errorText(c.error, indonesian), c.indonesian);
    }
    // A file the user may not write, as the user chose it.
    const platform::DocumentFile::ReadOnlyError readOnly("Prayer-Times.csv");
    EXPECT_EQ(errorText(readOnly, english), "“Prayer-Times.csv” is read-only.");
    EXPECT_EQ(errorText(readOnly, indonesian), "“Prayer-Times.csv” hanya dapat dibaca.");
}

// Whatever the storage layer was doing, the Indonesian sentence has no English left in it but the path.
TEST(ErrorText, EveryStorageActionHasASentenceInEachLanguage)
{
    for (int value = 0; value < int(Action::unspecified); ++value) {
        const StorageError error(Action(value), "/p", EACCES);
        SCOPED_TRACE(error.what());
        const std::string told = storageErrorText(error, indonesian);
        EXPECT_TRUE(told.starts_with("Tidak dapat ")) << told;
        EXPECT_NE(told.find("/p"), std::string::npos) << told;
        EXPECT_NE(told.find("Akses ditolak"), std::string::npos) << told;
        EXPECT_TRUE(storageErrorText(error, english).starts_with("Could not ")) << storageErrorText(error, english);
    }
}

TEST(ErrorText, OtherErrorsAreLookedUpAsKeysAndShownUnchangedWithoutOne)
{
    EXPECT_EQ(errorText(std::runtime_error("Prayer times could not be calculated for this location and date."),
                        indonesian),
              "Waktu salat tidak dapat dihitung untuk lokasi dan tanggal ini.");
    EXPECT_EQ(errorText(std::runtime_error("Something nobody translated."), indonesian), "Something nobody translated.");
    // A storage error known only by its description is such a text too.
    EXPECT_EQ(errorText(StorageError("The pending notifications could not be written."), indonesian),
              "The pending notifications could not be written.");
}
