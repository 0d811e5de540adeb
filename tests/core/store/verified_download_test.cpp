// The download side of an install: packages checked against the catalogue's digest and size,
// downloads resumed after a cut, and a temporary folder left as it was on every path.
#include "core/services/campaign_installer.h"
#include "core/services/campaign_store_client.h"

#include "support/store_support.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace talevar::test {
namespace {

using namespace std::chrono_literals;

// Returns 64 lower-case hexadecimal digits, the form in which the expected error messages quote a
// digest.
QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The check a catalogue entry with these two values (JSON text, or nullptr for none) gives.
PackageCheck checkFrom(const char* sha256, const char* size) {
    // The object is left open and each key brings its own comma. checkFrom("7", nullptr) gives
    // {"slug":"road","package_sha256":7}; a nullptr leaves the key out, which is not the same
    // input as a JSON null.
    QByteArray entry = R"({"slug":"road")";
    if (sha256)
        entry += QByteArray(R"(,"package_sha256":)") + sha256;
    if (size)
        entry += QByteArray(R"(,"package_size":)") + size;
    entry += '}';
    // Goes through the real catalogue parser, so a check used in an install test is one that
    // catalogue text can produce, including its problem text.
    return CatalogEntry::fromJson(parse(entry.constData())).package;
}

// Makes a JSON string of the text for checkFrom, which inserts its arguments as they are. Nothing
// is escaped, which is enough for hexadecimal digits.
QByteArray quoted(const QString& text) {
    return '"' + text.toUtf8() + '"';
}

// Serves one valid package, road.zip, and keeps its bytes in zip, so that tests can work out the
// right digest and size from exactly what the server sends.
class VerifiedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.server().started());
        campaignsDir = docs.campaignsDir();
        zip = campaignPackage(QStringLiteral("road"), QStringLiteral("The Road"));
        store.put(QStringLiteral("road.zip"), zip);
    }

    // Looks on disk instead of asking the install, so a test can compare the outcome reported with
    // the one that took place.
    bool installed() const { return QFileInfo(campaignsDir + QStringLiteral("/road/campaign.json")).isFile(); }

    TempDocuments docs;
    StoreTestServer store;
    QString campaignsDir;
    QByteArray zip;
};

TEST(PackageCheckTest, TheCatalogueKeysAreReadStrictly) {
    const QString digest(64, QLatin1Char('a'));
    // A value that cannot be used is expected to leave its field unset and to set a problem text.
    // Without that text it would look like a missing key, and a package without either key is
    // installed unchecked.
    struct Case {
        const char* name;
        QByteArray entry;
        bool hasDigest;
        // Zero is a size of its own, distinct from nullopt, which stands for no size given.
        std::optional<qint64> size;
        const char* problemStart; // nullptr: no problem
    };
    // A JSON null counts as a missing key. Sizes must be written as whole numbers, so 3.0 is
    // refused despite its value, and 18446744073709551615 is refused because a qint64 ends at
    // 9223372036854775807.
    const QList<Case> cases = {
        {"neither key", R"({})", false, std::nullopt, nullptr},
        {"both null", R"({"package_sha256":null,"package_size":null})", false, std::nullopt, nullptr},
        {"lower-case digest and a size", R"({"package_sha256":")" + digest.toUtf8() + R"(","package_size":1234})", true,
         1234, nullptr},
        {"upper-case digest", R"({"package_sha256":")" + digest.toUpper().toUtf8() + R"("})", true, std::nullopt,
         nullptr},
        {"an empty package", R"({"package_size":0})", false, 0, nullptr},
        {"63 digits", R"({"package_sha256":")" + digest.left(63).toUtf8() + R"("})", false, std::nullopt,
         "The catalogue's package_sha256 for this campaign is "},
        {"not hexadecimal", R"({"package_sha256":")" + QString(64, QLatin1Char('g')).toUtf8() + R"("})", false,
         std::nullopt, "The catalogue's package_sha256 for this campaign is "},
        {"a number for the digest", R"({"package_sha256":12})", false, std::nullopt,
         "The catalogue's package_sha256 for this campaign is 12, not 64 hexadecimal digits"},
        {"a negative size", R"({"package_size":-1})", false, std::nullopt,
         "The catalogue's package_size for this campaign is -1, not a whole number of bytes"},
        {"a fraction for the size", R"({"package_size":3.0})", false, std::nullopt,
         "The catalogue's package_size for this campaign is 3.0, not a whole number of bytes"},
        {"a text for the size", R"({"package_size":"12"})", false, std::nullopt,
         "The catalogue's package_size for this campaign is "},
        {"a size past 64 bits signed", R"({"package_size":18446744073709551615})", false, std::nullopt,
         "The catalogue's package_size for this campaign is "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PackageCheck check = CatalogEntry::fromJson(parse(c.entry.constData())).package;
        EXPECT_EQ(check.sha256.has_value(), c.hasDigest);
        if (c.hasDigest) {
            // The digest is held as bytes, and toHex() writes lower case, so the upper-case entry
            // has to give the same text as the lower-case one.
            EXPECT_EQ(check.sha256->toHex(), digest.toLatin1());
        }
        // Compares the optionals themselves: two unset ones are equal, while an unset one differs
        // from 0.
        EXPECT_EQ(check.size, c.size);
        if (c.problemStart)
            EXPECT_TRUE(check.problem.startsWith(QString::fromUtf8(c.problemStart))) << check.problem.toStdString();
        else
            EXPECT_TRUE(check.problem.isEmpty()) << check.problem.toStdString();
    }
}

TEST_F(VerifiedDownloadTest, APackageIsUnpackedOnlyWhenItIsTheOneTheCatalogueLists) {
    const QString url = store.packageUrl(QStringLiteral("road.zip"));
    const QString right = sha256Hex(zip);
    const QString wrong = sha256Hex("another package");
    // The real size. The cases below also use one byte less and one byte more, so a size that is
    // off by one in either direction must be refused.
    const QByteArray size = QByteArray::number(zip.size());
    struct Case {
        const char* name;
        PackageCheck check;
        QString error; // empty: installed
    };
    // The failing cases spoil one value at a time: the wrong digest comes with the right size, and
    // the wrong sizes with the right digest. Each message therefore shows which of the two checks
    // refused the package.
    const QList<Case> cases = {
        {"digest and size match", checkFrom(quoted(right), size), {}},
        {"digest only", checkFrom(quoted(right), nullptr), {}},
        {"size only", checkFrom(nullptr, size), {}},
        {"a catalogue without either installs unchecked", checkFrom(nullptr, nullptr), {}},
        {"another digest", checkFrom(quoted(wrong), size),
         QStringLiteral("The package from %1 is not the one the catalogue lists: its SHA-256 is %2, the catalogue "
                        "says %3.")
             .arg(url, right, wrong)},
        {"a smaller size", checkFrom(quoted(right), QByteArray::number(zip.size() - 1)),
         QStringLiteral("The package from %1 is not the one the catalogue lists: it has %2 bytes, the catalogue says %3.")
             .arg(url)
             .arg(zip.size())
             .arg(zip.size() - 1)},
        {"a larger size", checkFrom(quoted(right), QByteArray::number(zip.size() + 1)),
         QStringLiteral("The package from %1 is not the one the catalogue lists: it has %2 bytes, the catalogue says %3.")
             .arg(url)
             .arg(zip.size())
             .arg(zip.size() + 1)},
        {"a digest that is not one", checkFrom(R"("abc")", size),
         QStringLiteral("The catalogue's package_sha256 for this campaign is the text \"abc\", not 64 hexadecimal "
                        "digits, so the package cannot be checked.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the campaign.json of an earlier successful case would make installed()
        // true for a package that was refused. It also means that the install has to create the
        // campaigns folder itself.
        QDir(campaignsDir).removeRecursively();
        InstallUnderTest install(QStringLiteral("road"), url, c.check);
        ASSERT_TRUE(install.wait());
        EXPECT_EQ(install.error(), c.error);
        // The empty error text stands for success, so the one field decides the message, the
        // reported outcome and the state of the disk.
        EXPECT_EQ(install.succeeded(), c.error.isEmpty());
        EXPECT_EQ(installed(), c.error.isEmpty());
    }
}

// A package server that cuts the first transfer after `cut` bytes and then answers as the case
// says, recording the range headers of each request.
struct CuttingServer {
    // The defaults describe a server that allows a resume: it offers ranges and names the package
    // by the same strong ETag before and after the cut.
    struct Options {
        bool acceptRanges = true;
        // The inner quotes belong to the header value, as HTTP writes an ETag in quotes.
        std::string etag = "\"v1\"";       // empty: none
        std::string lastModified;          // empty: none
        std::string etagAfterCut = "\"v1\""; // what the package is called once the transfer was cut
        bool resumeAtTheStart = false;     // answers a range with 206 from byte 0
    };

    // The handler outlives the constructor call, so it takes copies of the package, the cut and
    // the options. It also keeps this, so the object must stay where it was built. The cut must be
    // above 0, as the provider tells its first call from the next by the offset.
    CuttingServer(std::string package, size_t cut, Options options)
        : server([this, package, cut, options](httplib::Server& s, const TestHttpServer&) {
              s.Get("/p.zip", [this, package, cut, options](const httplib::Request& req, httplib::Response& res) {
                  // The number of this request, starting at 1. Only request 1 is cut; later ones
                  // get a complete answer.
                  const int n = ++requests;
                  {
                      // Handlers run on the server's threads while the test reads the lists from
                      // its own, so both sides take the mutex. A request without the header is
                      // recorded as an empty text, which keeps one item per request in each list.
                      std::lock_guard lock(mutex);
                      ranges.push_back(req.get_header_value("Range"));
                      ifRanges.push_back(req.get_header_value("If-Range"));
                  }
                  const std::string etag = n == 1 ? options.etag : options.etagAfterCut;
                  if (options.acceptRanges)
                      res.set_header("Accept-Ranges", "bytes");
                  if (!etag.empty())
                      res.set_header("ETag", etag);
                  if (!options.lastModified.empty())
                      res.set_header("Last-Modified", options.lastModified);
                  if (n == 1) {
                      // Announces the full length but sends only the first cut bytes. The client
                      // can tell from the missing rest that the body was broken off and is not
                      // complete.
                      res.set_content_provider(package.size(), "application/zip",
                                               [package, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                                   if (offset > 0)
                                                       return false; // the connection drops here
                                                   sink.write(package.data(), cut);
                                                   return true;
                                               });
                      return;
                  }
                  const std::string ifRange = req.get_header_value("If-Range");
                  // If-Range may carry either the ETag or the date, so both are compared. A client
                  // that resumes with "v1" after the package has become "v2" gets false here, and
                  // with it the whole new package.
                  const bool sameVersion = !ifRange.empty() && (ifRange == etag || ifRange == options.lastModified);
                  // httplib passes the request as const but applies its ranges to the body only
                  // after the handler has returned, so they have to be cleared on the request
                  // itself.
                  auto& request = const_cast<httplib::Request&>(req);
                  if (options.resumeAtTheStart) {
                      // Sends the whole body while the headers call it a part that starts at byte
                      // 0: for a package of 300 bytes, "bytes 0-299/300". A client that appended
                      // it to what it already has would get a corrupt file.
                      request.ranges.clear();
                      res.status = 206;
                      res.set_header("Content-Range", "bytes 0-" + std::to_string(package.size() - 1) + "/" +
                                                          std::to_string(package.size()));
                  } else if (!sameVersion) {
                      // httplib cuts any body to the requested range; a changed package goes whole.
                      request.ranges.clear();
                  }
                  // With the ranges still set, httplib sends just the part asked for: for 300
                  // bytes cut at 100, "bytes=100-" brings the last 200.
                  res.set_content(package, "application/zip");
              });
          }) {}

    // Returns a copy made under the lock, so the caller can compare it while the server is still
    // running.
    std::vector<std::string> rangeHeaders() {
        std::lock_guard lock(mutex);
        return ranges;
    }
    std::vector<std::string> ifRangeHeaders() {
        std::lock_guard lock(mutex);
        return ifRanges;
    }

    std::atomic<int> requests{0};
    std::mutex mutex;
    std::vector<std::string> ranges;
    std::vector<std::string> ifRanges;
    // Declared last, so it is built after the mutex and the lists its handler uses, and destroyed
    // before them.
    TestHttpServer server;
};

TEST_F(VerifiedDownloadTest, ADownloadCutOffResumesWhereItStoppedWhenTheServerOffersRanges) {
    // Pictures that do not compress make the package long enough to cut in the middle.
    QByteArray picture(200000, Qt::Uninitialized);
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>((i * 7919 + i / 251) % 253);
    const QByteArray package =
        makeZip({{QStringLiteral("campaign.json"), R"({"id":"road","slug":"road","title":"The Road"})"},
                 {QStringLiteral("cover.jpg"), picture}});
    // The bytes 0 to cut - 1 arrive before the break, so the resume has to ask for everything from
    // byte cut onwards.
    const size_t cut = size_t(package.size() / 3);
    const std::string range = "bytes=" + std::to_string(cut) + "-";
    // Digest and size cover the whole package, so two parts joined at the wrong place would be
    // refused and not unpacked.
    const PackageCheck check = checkFrom(quoted(sha256Hex(package)), QByteArray::number(package.size()));

    using Options = CuttingServer::Options;
    struct Case {
        const char* name;
        Options options;
        bool installed;
        std::vector<std::string> ranges;   // of each request
        std::vector<std::string> ifRanges; // of each request
        const char* error;                 // the start of the message, when it fails
    };
    // A resume needs offered ranges and something that identifies the version. A weak ETag does
    // not serve for that, so the date is sent in its place. Where either is missing, the lists
    // hold a single item: the install fails without a second request.
    const std::vector<Case> cases = {
        {"a strong ETag", Options{}, true, {"", range}, {"", "\"v1\""}, nullptr},
        {"a weak ETag and a date",
         Options{true, "W/\"v1\"", "Tue, 07 Apr 2026 10:00:00 GMT", "W/\"v1\"", false},
         true,
         {"", range},
         {"", "Tue, 07 Apr 2026 10:00:00 GMT"},
         nullptr},
        {"a package changed meanwhile comes whole", Options{true, "\"v1\"", "", "\"v2\"", false}, true, {"", range},
         {"", "\"v1\""}, nullptr},
        {"no ranges offered", Options{false, "\"v1\"", "", "\"v1\"", false}, false, {""}, {""}, ""},
        {"nothing to tell the versions apart", Options{true, "", "", "", false}, false, {""}, {""}, ""},
        {"a resume from the wrong byte", Options{true, "\"v1\"", "", "\"v1\"", true}, false, {"", range},
         {"", "\"v1\""}, "The server did not resume the download of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(campaignsDir).removeRecursively();
        // Created before the install, so that the download is made inside it. It is read further
        // down while the install object still exists, so the clean-up must not depend on that
        // object's destructor.
        TempFolderScope temp;
        CuttingServer peer(package.toStdString(), cut, c.options);
        InstallUnderTest install(QStringLiteral("road"), peer.server.url(QStringLiteral("/p.zip")), check);
        ASSERT_TRUE(install.wait());
        EXPECT_EQ(install.succeeded(), c.installed) << install.error().toStdString();
        EXPECT_EQ(installed(), c.installed);
        if (c.installed) {
            // The picture makes up nearly all of the package, so the cut falls inside it, and
            // comparing it byte for byte checks the join.
            EXPECT_EQ(readFile(campaignsDir + QStringLiteral("/road/cover.jpg")), picture);
        } else {
            EXPECT_TRUE(install.error().startsWith(QString::fromUtf8(c.error))) << install.error().toStdString();
        }
        EXPECT_EQ(peer.rangeHeaders(), c.ranges);
        EXPECT_EQ(peer.ifRangeHeaders(), c.ifRanges);
        EXPECT_EQ(temp.entries(), QStringList());
    }
}

// Goes by a part of the file name, so other entries in the temporary folder do not count as a
// download.
bool holdsADownload(const TempFolderScope& temp) {
    return !temp.entries().filter(QStringLiteral("talevar-package-")).isEmpty();
}

TEST_F(VerifiedDownloadTest, NoInstallPathLeavesAnythingInTheTemporaryFolder) {
    const QString url = store.packageUrl(QStringLiteral("road.zip"));
    store.put(QStringLiteral("garbage.zip"), "not a zip file");
    // Only the stall case uses these limits; the others keep the default timeout.
    PackageLimits quick;
    quick.stallTimeout = 300ms;
    struct Case {
        const char* name;
        QString slug;
        QString url;
        PackageCheck check;
        bool succeeds;
    };
    const QString road = QStringLiteral("road");
    // The order matters: the second case installs over the result of the first, so the campaigns
    // folder is not cleared between cases.
    const QList<Case> finishing = {
        {"installed", road, url, {}, true},
        {"installed again over itself", road, url, {}, true},
        {"not found", road, store.packageUrl(QStringLiteral("missing.zip")), {}, false},
        {"not a zip file", road, store.packageUrl(QStringLiteral("garbage.zip")), {}, false},
        {"another digest", road, url, checkFrom(quoted(sha256Hex("x")), nullptr), false},
        {"a catalogue value that cannot be used", road, url, checkFrom("7", nullptr), false},
        {"server down", road, QStringLiteral("http://127.0.0.1:%1/p.zip").arg(closedPort()), {}, false},
        {"an invalid slug", QStringLiteral(".hidden"), url, {}, false},
    };
    for (const Case& c : finishing) {
        SCOPED_TRACE(c.name);
        TempFolderScope temp;
        InstallUnderTest install(c.slug, c.url, c.check);
        ASSERT_TRUE(install.wait());
        EXPECT_EQ(install.succeeded(), c.succeeds) << install.error().toStdString();
        EXPECT_EQ(temp.entries(), QStringList());
    }
    {
        // Cancelled as soon as the unpacking begins: whether the worker stops before the new
        // campaign is complete or not, the download goes.
        SCOPED_TRACE("cancelled while unpacking");
        // Together with the 200 pictures of 20000 bytes added below, this makes 4,000,000 bytes to
        // write, so that the unpacking reports steps at which it can be cancelled.
        QList<ZipItem> items{{QStringLiteral("campaign.json"), R"({"id":"big","slug":"big","title":"Big"})"}};
        for (int i = 0; i < 200; ++i)
            items.append({QStringLiteral("chapter_01/scene_%1.jpg").arg(i), QByteArray(20000, char(i))});
        store.put(QStringLiteral("big.zip"), makeZip(items));
        TempFolderScope temp;
        InstallUnderTest install(QStringLiteral("big"), store.packageUrl(QStringLiteral("big.zip")));
        QObject receiver;
        bool sawTheDownload = false;
        QObject::connect(install.install(), &CampaignInstall::progressChanged, &receiver, [&] {
            // Past the first report of the unpacking, the worker reads the download by its name.
            if (install.install() && install.install()->phase() == CampaignInstall::Phase::Unpacking &&
                install.install()->fraction().value_or(0) > 0) {
                // Looked up before cancel(), which may remove the file. Once it is true it stays
                // true, even if further progress arrives after the cancelling.
                sawTheDownload = sawTheDownload || holdsADownload(temp);
                install.install()->cancel();
            }
        });
        ASSERT_TRUE(install.wait());
        // The cancelling races with the worker, so both outcomes are right. The next check ties
        // them to the disk: the campaign's folder exists exactly when the install reports success.
        EXPECT_TRUE(install.succeeded() || install.error() == QStringLiteral("The install was cancelled."))
            << install.error().toStdString();
        EXPECT_EQ(QFileInfo::exists(campaignsDir + QStringLiteral("/big")), install.succeeded());
        EXPECT_EQ(QDir(campaignsDir).entryList({QStringLiteral(".talevar-*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
        // Keeps the check below from passing for nothing: an empty folder shows a clean-up only if
        // the download was there before.
        EXPECT_TRUE(sawTheDownload) << "the package was never in the temporary folder";
        EXPECT_EQ(temp.entries(), QStringList());
    }

    // Paths that end the install from outside while the download waits for the server. (On
    // Linux the download file has no name until the unpacking needs one.)
    store.holdPackages();
    // Waits until one more package request has come in than at the last call, then makes the new
    // count the base. With before at 7 it waits for 8, and the next call waits for 9, so each
    // block below sees its own request and not an earlier one. The lambda is mutable because it
    // updates its own copy of before.
    auto reachesTheServer = [&, before = store.packageRequests()]() mutable {
        const bool reached = QTest::qWaitFor([&] { return store.packageRequests() > before; }, 10000);
        before = store.packageRequests();
        return reached;
    };
    {
        SCOPED_TRACE("stalled");
        TempFolderScope temp;
        InstallUnderTest install(QStringLiteral("road"), url, {}, quick);
        ASSERT_TRUE(reachesTheServer());
        // No call ends this install; the 300 ms without data must do it.
        ASSERT_TRUE(install.wait());
        EXPECT_TRUE(install.error().contains(QLatin1String("stalled"))) << install.error().toStdString();
        EXPECT_EQ(temp.entries(), QStringList());
    }
    {
        SCOPED_TRACE("cancelled");
        TempFolderScope temp;
        InstallUnderTest install(QStringLiteral("road"), url);
        ASSERT_TRUE(reachesTheServer());
        // Cancelled only after the request has reached the server, so the download is really under
        // way.
        install.install()->cancel();
        ASSERT_TRUE(install.wait());
        EXPECT_EQ(install.error(), QStringLiteral("The install was cancelled."));
        EXPECT_EQ(temp.entries(), QStringList());
    }
    {
        SCOPED_TRACE("the install destroyed");
        TempFolderScope temp;
        InstallUnderTest install(QStringLiteral("road"), url);
        ASSERT_TRUE(reachesTheServer());
        // There is no wait() here, as a deleted install can send no more signals. The folder is
        // checked right away, so the destructor itself has to remove the download.
        delete install.install();
        EXPECT_EQ(temp.entries(), QStringList());
    }
    {
        SCOPED_TRACE("the application closing");
        TempFolderScope temp;
        InstallUnderTest install(QStringLiteral("road"), url);
        ASSERT_TRUE(reachesTheServer());
        // Takes the network away while the request is still open. The install must notice and end
        // with its own message, or the wait below would run out.
        install.destroyNetwork();
        ASSERT_TRUE(install.wait());
        EXPECT_TRUE(install.error().contains(QLatin1String("the application is closing")));
        EXPECT_EQ(temp.entries(), QStringList());
    }
    // Lets the held requests go before the fixture takes the server down.
    store.release();
}

} // namespace
} // namespace talevar::test
