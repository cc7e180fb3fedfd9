// Sending a message with a 20 MB attachment through clsSendMail to a local
// Postfix smtp-sink, against Python's smtplib sending the same message (built
// with its email package) to the same sink in the same run. Python's time is
// taken inside the interpreter (start-up excluded) and given as manual time:
// building and sending (/0), and sending the built message only (/1).
// The counters of our send: max_gap_ms, the longest time between two
// progress reports (a stall shows as a long gap), and last_percent.

#include "mail/smtp/clsSendMail.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>
#include "BenchSize.h"

namespace {

// Either size is a multiple of four (20971520 or 204800 bytes), so filling the data by 32-bit
// words leaves no tail of zero bytes.
const int kAttachmentBytes = BenchSize::pick(20 * 1024 * 1024, 200 * 1024);

// Holds the attachment file and the running sink that both benchmarks send to. Use port and
// attachment for a send only when ok is true.
struct SinkFixture
{
    QTemporaryDir dir;
    QProcess sink;
    quint16 port = 0;
    QString attachment;
    // Turns true only after a test connection succeeds, so each early return from the constructor
    // leaves it false and the benchmarks skip.
    bool ok = false;

    SinkFixture()
    {
        attachment = dir.filePath(QStringLiteral("invoice.pdf"));
        QByteArray data(kAttachmentBytes, '\0');
        // The fixed seed gives the same attachment bytes in every run, which keeps timings
        // comparable.
        QRandomGenerator gen(7);
        gen.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
        QFile f(attachment);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        f.close();

        // With a path list given, Qt searches only these directories and not PATH.
        const QString program = QStandardPaths::findExecutable(QStringLiteral("smtp-sink"),
                                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (program.isEmpty())
            return;
        {
            // Listening without a port number lets the system pick a free one. The block closes
            // the probe again before the sink has to bind that port.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        QStringList args;
        // smtp-sink requires a user to switch to when it is started as root.
        if (::geteuid() == 0)
            args << QStringLiteral("-u") << QStringLiteral("nobody");
        args << QStringLiteral("127.0.0.1:%1").arg(port) << QStringLiteral("50");
        sink.start(program, args);
        if (!sink.waitForStarted(5000))
            return;
        // A started process may not be listening yet, so connecting is retried: 100 tries of up to
        // 100 ms plus a 50 ms pause, about 15 seconds at most.
        for (int i = 0; i < 100 && !ok; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            ok = s.waitForConnected(100);
            if (!ok)
                QThread::msleep(50);
        }
    }
    ~SinkFixture()
    {
        sink.terminate();
        sink.waitForFinished(3000);
    }
};

SinkFixture &fixture()
{
    // Built on the first call and then shared. Both benchmarks call this before their loops, so
    // writing the file and starting the sink are not timed.
    static SinkFixture f;
    return f;
}

void BM_SendMail20MB(benchmark::State &state)
{
    SinkFixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("smtp-sink is not installed");
        return;
    }
    double maxGap = 0;
    int lastPercent = 0;
    for (auto _ : state) {
        clsSendMail c;
        QElapsedTimer gapTimer;
        gapTimer.start();
        qint64 last = 0;
        // The first gap runs from the timer's start, so slow preparation counts too. Reports at
        // 40, 90 and 300 ms give gaps of 40, 50 and 210, and maxGap becomes 210. It is kept across
        // all iterations.
        QObject::connect(&c, &clsSendMail::Progress, &c, [&](int p) {
            const qint64 now = gapTimer.elapsed();
            maxGap = std::max(maxGap, double(now - last));
            last = now;
            lastPercent = p;
        });
        bool sent = false;
        QObject::connect(&c, &clsSendMail::SendSuccesful, &c, [&] { sent = true; });
        c.setSMTPHost(QStringLiteral("127.0.0.1"));
        c.setSMTPPort(f.port);
        c.setFrom(QStringLiteral("shop@tarvik.example.com"));
        c.setRecipient(QStringLiteral("ann@customer.example.com"));
        c.setSubject(QStringLiteral("Invoice 1001"));
        c.setMessage(QStringLiteral("Dear Ann,\nplease find the invoice attached.\n"));
        c.setAttachment(f.attachment);
        c.Send();
        // The flag is read as soon as Send() returns, so the success signal has to arrive before
        // that.
        if (!sent) {
            state.SkipWithError("the send failed");
            break;
        }
    }
    state.counters["max_gap_ms"] = maxGap;
    state.counters["last_percent"] = lastPercent;
}

// range(0): 0 times building and sending the message, 1 only smtplib's
// sendmail() of the message already built (the stricter yardstick).
void BM_PythonSmtplib20MB(benchmark::State &state)
{
    const bool sendOnly = state.range(0) == 1;
    SinkFixture &f = fixture();
    if (!f.ok || !QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        state.SkipWithError("smtp-sink or python3 is not installed");
        return;
    }
    // After "-c" the arguments are the port, the attachment path and the mode. The clock starts
    // after the imports, and mode 1 restarts it once the message is built. Standard output carries
    // nothing but the elapsed seconds.
    const QString script = QStringLiteral(
        "import smtplib,sys,time\n"
        "from email.mime.multipart import MIMEMultipart\n"
        "from email.mime.text import MIMEText\n"
        "from email.mime.base import MIMEBase\n"
        "from email import encoders\n"
        "t=time.perf_counter()\n"
        "m=MIMEMultipart()\n"
        "m['From']='shop@tarvik.example.com'\n"
        "m['To']='ann@customer.example.com'\n"
        "m['Subject']='Invoice 1001'\n"
        "m.attach(MIMEText('Dear Ann,\\nplease find the invoice attached.\\n'))\n"
        "p=MIMEBase('application','pdf')\n"
        "p.set_payload(open(sys.argv[2],'rb').read())\n"
        "encoders.encode_base64(p)\n"
        "p.add_header('Content-Disposition','attachment',filename='invoice.pdf')\n"
        "m.attach(p)\n"
        "data=m.as_bytes()\n"
        "if sys.argv[3]=='1': t=time.perf_counter()\n"
        "s=smtplib.SMTP('127.0.0.1',int(sys.argv[1]))\n"
        "s.sendmail('shop@tarvik.example.com',['ann@customer.example.com'],data)\n"
        "s.quit()\n"
        "print(time.perf_counter()-t)\n");
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), script, QString::number(f.port), f.attachment,
                 QString::number(int(sendOnly))});
        p.waitForFinished(120000);
        bool ok = false;
        // A Python error or a timeout leaves no number on standard output, so the conversion fails
        // and the benchmark is skipped.
        const double seconds = p.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("smtplib did not send");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}

// Wall-clock time is used because CPU time would leave out waiting on the socket.
BENCHMARK(BM_SendMail20MB)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(5))->UseRealTime();
// Manual time makes the library use the seconds passed to SetIterationTime, not the life of the
// Python process.
BENCHMARK(BM_PythonSmtplib20MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(5))->UseManualTime();

int main(int argc, char **argv)
{
    // Qt's processes and sockets need the application object, so it is created before any
    // benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
