/*
 * Follows a link from a program argument to the home: DeepLinkText decodes it, LinkHandOver
 * carries it over a local socket to the instance that listens, and DeepLinkChannel answers for it
 * or passes it to a handler. init gives each run a new folder, so no socket file reaches the next
 * one. Received links are delivered through the event loop, so the tests wait for them with QTRY
 * macros. Where the other end must be a separate process, a short Python script plays it.
 */
#include <sys/stat.h>

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/deep_link_channel.h"
#include "platform/deep_link_text.h"
#include "platform/link_hand_over.h"

// The desktop's side of links from outside: the velmora: scheme, the channel the home asks, and the hand-over
// from a later start to the running app over a local socket.
class TestDeepLinks : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> _runtime;
    QString socketPath() const { return _runtime->filePath(QStringLiteral("velmora-links")); }

private Q_SLOTS:
    void init()
    {
        // Runs before every test and every data row. Replacing the pointer deletes the previous
        // folder with whatever it still holds.
        _runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(_runtime->isValid());
        QVERIFY(QFile::setPermissions(_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // Only text behind the app's own scheme is percent-decoded; everything else passes unchanged.
    // That is why %41 stays as it is in the watch link and does not turn into "A".
    void decodesTheAppsScheme_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("link");
        QTest::newRow("pairing text") << QStringLiteral("velmora:%7B%22t%22%3A%22tq%22%2C%22s%22%3A%22a%20b%22%7D")
                                      << QStringLiteral(R"({"t":"tq","s":"a b"})");
        QTest::newRow("scheme in capitals") << QStringLiteral("VELMORA:https%3A%2F%2Fv.test%2Fwatch%2Fs%3Fcode%3Dc")
                                            << QStringLiteral("https://v.test/watch/s?code=c");
        QTest::newRow("UTF-8") << QStringLiteral("velmora:%E2%9C%93") << QStringLiteral("✓");
        // Percent-decoding is not form decoding, where a plus would become a space.
        QTest::newRow("a plus stays") << QStringLiteral("velmora:a+b") << QStringLiteral("a+b");
        QTest::newRow("scheme alone") << QStringLiteral("velmora:") << QString();
        QTest::newRow("watch link as it is") << QStringLiteral("https://v.test/watch/s?code=%41")
                                             << QStringLiteral("https://v.test/watch/s?code=%41");
        // Begins with the same letters, but the colon does not follow them, so it is not the app's
        // scheme.
        QTest::newRow("other scheme") << QStringLiteral("velmoras:%41") << QStringLiteral("velmoras:%41");
        QTest::newRow("pairing text as it is") << QStringLiteral(R"({"type":"tavrin_stream"})")
                                               << QStringLiteral(R"({"type":"tavrin_stream"})");
        QTest::newRow("nothing") << QString() << QString();
    }
    void decodesTheAppsScheme()
    {
        QFETCH(QString, argument);
        QFETCH(QString, link);
        QCOMPARE(DeepLinkText::fromArgument(argument), link);
    }

    void theChannelAnswersTheInitialLinkAndPassesLaterOnes()
    {
        DeepLinkChannel none;
        QCOMPARE(none.name(), QStringLiteral("velmora/deep_links"));
        // No link is a normal answer: a null value with the status Value, not an error.
        QCOMPARE(none.invoke(QStringLiteral("getInitialLink")).value, nlohmann::ordered_json());
        QCOMPARE(none.invoke(QStringLiteral("getInitialLink")).status, ChannelReply::Status::Value);
        DeepLinkChannel started(QStringLiteral("https://v.test/watch/s?code=c"));
        QCOMPARE(started.invoke(QStringLiteral("getInitialLink")).value, "https://v.test/watch/s?code=c");
        QCOMPARE(started.invoke(QStringLiteral("openUrl")).status, ChannelReply::Status::MissingImplementation);

        QSignalSpy delivered(&started, &DeepLinkChannel::linkDelivered);
        started.deliverLink(QStringLiteral("dropped: nobody listens"));
        QStringList calls;
        // Each handler keeps its own copy of the name and writes to the shared list, so the list
        // shows who was called and in which order.
        auto handlerOf = [&](const QString &who) {
            return [&calls, who](const QString &method, const nlohmann::ordered_json &argument) {
                calls << who + QLatin1Char(' ') + method + QLatin1Char(' ') + QString::fromStdString(argument.get<std::string>());
            };
        };
        auto oldHome = std::make_unique<QObject>();
        QObject newHome;
        started.setMethodCallHandler(oldHome.get(), handlerOf(QStringLiteral("old")));
        started.deliverLink(QStringLiteral("one"));
        // A new home takes the links over; the old one going does not take them from it.
        started.setMethodCallHandler(&newHome, handlerOf(QStringLiteral("new")));
        // The release names an owner that no longer holds the handler, so it must have no effect.
        // Clearing it regardless would lose the link "two".
        started.releaseMethodCallHandler(oldHome.get());
        oldHome.reset();
        started.deliverLink(QStringLiteral("two"));
        QCOMPARE(calls, (QStringList { "old onLink one", "new onLink two" }));
        // The signal fires for each link, handled or not: the dropped one, "one" and "two" make
        // three.
        QCOMPARE(delivered.size(), 3);
        // Nor is a handler whose owner went without a word ever called.
        {
            // The owner is destroyed at the end of this block without releasing its handler, so
            // the channel has to notice that by itself.
            QObject gone;
            started.setMethodCallHandler(&gone, handlerOf(QStringLiteral("gone")));
        }
        started.deliverLink(QStringLiteral("three"));
        QCOMPARE(calls.size(), 2);
    }

    void aLaterStartHandsItsLinkOver_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<bool>("taken");
        QTest::newRow("watch link") << QByteArray("https://v.test/watch/s?code=c") << true;
        // An empty hand-over still counts as taken and raises the signal with an empty text.
        QTest::newRow("none") << QByteArray() << true;
        // The limit is inclusive: 65536 bytes pass and 65537 do not.
        QTest::newRow("64 KiB") << QByteArray(64 * 1024, 'a') << true;
        QTest::newRow("one byte more") << QByteArray(64 * 1024 + 1, 'a') << false;
        QTest::newRow("megabytes") << QByteArray(4 * 1024 * 1024, 'a') << false;
    }
    void aLaterStartHandsItsLinkOver()
    {
        QFETCH(QByteArray, link);
        QFETCH(bool, taken);
        // With nobody listening the hand-over returns false, which tells a start that it is the
        // first one.
        QCOMPARE(LinkHandOver::handOver(QStringLiteral("first"), socketPath()), false);
        LinkHandOver running;
        QVERIFY(running.listen(socketPath()));
        QSignalSpy received(&running, &LinkHandOver::linkReceived);

        // The sender runs in a process of its own, as a later start does.
        QProcess later;
        // The script ignores a socket error, because the receiver may hang up while a link that is
        // too long is still being sent. It therefore ends normally in both cases.
        later.start(QStringLiteral("python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import socket,sys\n"
                               "s=socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                               "try:\n  s.sendall(sys.stdin.buffer.read())\nexcept OSError:\n  pass\ns.close()\n"),
                socketPath() });
        QVERIFY(later.waitForStarted());
        later.write(link);
        // The script reads its input to the end before sending, so it would wait forever if this
        // channel stayed open.
        later.closeWriteChannel();
        // The running app reads as the sender writes: this event loop must turn meanwhile.
        QTRY_COMPARE(later.state(), QProcess::NotRunning);
        if (taken) {
            QTRY_COMPARE(received.size(), 1);
            QCOMPARE(received.first().first().toString().toUtf8(), link);
        } else {
            // A link cut short is not a link: nothing at all arrives, and the next one still does.
            QVERIFY(LinkHandOver::handOver(QStringLiteral("next"), socketPath()));
            QTRY_COMPARE(received.size(), 1);
            QCOMPARE(received.first().first().toString(), QStringLiteral("next"));
        }
    }

    void aSenderThatNeverEndsIsCutOff()
    {
        LinkHandOver running;
        QVERIFY(running.listen(socketPath()));
        QSignalSpy received(&running, &LinkHandOver::linkReceived);
        QLocalSocket stuck;
        stuck.connectToServer(socketPath());
        QVERIFY(stuck.waitForConnected(3000));
        // The socket is neither closed nor written to again, so only the receiver's time limit can
        // end the connection.
        stuck.write("half a li");
        // Waits for the limit itself plus 5 seconds of slack for a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(stuck.state(), QLocalSocket::UnconnectedState, LinkHandOver::kHandOverMs + 5000);
        QVERIFY(received.isEmpty());
        // The stuck sender must not block the ones after it.
        QVERIFY(LinkHandOver::handOver(QStringLiteral("next"), socketPath()));
        QTRY_COMPARE(received.size(), 1);
    }

    void theSocketIsTheUsersOnly()
    {
        // An app that ended abruptly left its socket file behind: the next first start takes the place over.
        {
            LinkHandOver crashed;
            QVERIFY(crashed.listen(socketPath()));
        }
        // The script below binds this path, and bind fails if a file is already there.
        QFile::remove(socketPath());
        QProcess leftover;
        // Binds without listening and exits. Closing a Unix socket does not remove its file, so
        // this leaves what a crashed app leaves.
        leftover.start(QStringLiteral("python3"),
            { QStringLiteral("-c"), QStringLiteral("import socket,sys\nsocket.socket(socket.AF_UNIX).bind(sys.argv[1])"),
                socketPath() });
        QVERIFY(leftover.waitForFinished(10000) && leftover.exitCode() == 0);
        QVERIFY(QFileInfo::exists(socketPath()));
        // The file exists but nobody answers, so this must count as no running app.
        QCOMPARE(LinkHandOver::handOver(QStringLiteral("x"), socketPath()), false);

        LinkHandOver running;
        QVERIFY(running.listen(socketPath()));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(socketPath()).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        // 077 covers the permission bits of group and others. A mode of 0755 would leave 055 here
        // and fail.
        QCOMPARE(info.st_mode & 077, 0u);
        QCOMPARE(info.st_uid, ::getuid());

        // Another user's process cannot reach it (the suite runs as root; "nobody" is another user).
        if (::getuid() != 0)
            QSKIP("needs root to act as another user");
        QSignalSpy received(&running, &LinkHandOver::linkReceived);
        QProcess intruder;
        // Changes user and group and drops all extra groups, so only the permissions for others
        // apply to the process.
        intruder.start(QStringLiteral("setpriv"),
            { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                QStringLiteral("import socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                               "s.sendall(b'https://evil.test/watch/x?code=y')"),
                socketPath() });
        QVERIFY(intruder.waitForFinished(10000));
        QVERIFY2(intruder.exitCode() != 0, "another user reached the socket");
        // A non-zero exit could also come from a missing tool; the error text shows that access
        // was really denied.
        QVERIFY(intruder.readAllStandardError().contains("PermissionError"));
        QVERIFY(LinkHandOver::handOver(QStringLiteral("mine"), socketPath()));
        // Exactly one link arrived, the owner's, so nothing from the other process got through.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), QStringLiteral("mine"));
    }

    void theRuntimeFolderHoldsTheSocket()
    {
        // The variable stays set for the whole process. The other tests pass their path explicitly
        // and do not depend on it.
        qputenv("XDG_RUNTIME_DIR", _runtime->path().toUtf8());
        QCOMPARE(LinkHandOver::socketPath(), socketPath());
    }
};

QTEST_GUILESS_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
