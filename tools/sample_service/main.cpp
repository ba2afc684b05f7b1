// orivex-sample-service: a local stand-in for the ORIVEX market-data
// service, for demos and manual tests of ORVI Tickora.

#include "sample_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Ends the process with status 1 and does not return, so callers go on to use their values without
// an else branch. std::exit skips the destructors of main's local objects.
void fatal(const QString& message)
{
    std::fprintf(stderr, "orivex-sample-service: %s\n", qPrintable(message));
    std::exit(1);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fatal(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// QSslKey must be told the algorithm up front and comes out null when it does not fit, so each one
// is tried in turn and the first usable key wins. No passphrase is passed, so an encrypted key
// also ends in the fatal message.
QSslKey readKey(const QString& path)
{
    const QByteArray pem = readFile(path);
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    fatal(QStringLiteral("%1 holds no unencrypted PEM private key").arg(path));
    // Not reached, but fatal() is not marked as non-returning, so the function still needs a value
    // here.
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orivex-sample-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A local stand-in for the ORIVEX market-data service. It prints the port "
                       "it listens on as a line \"PORT <n>\" on standard output."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1; 0 takes any (default)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption masterOption(
        QStringLiteral("master"),
        QStringLiteral("Company master (default: data/companies.json beside the executable)."),
        QStringLiteral("PATH"));
    const QCommandLineOption certOption(QStringLiteral("tls-cert"),
                                        QStringLiteral("PEM certificate (and chain): serve HTTPS."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption keyOption(QStringLiteral("tls-key"),
                                       QStringLiteral("PEM private key for --tls-cert."),
                                       QStringLiteral("FILE"));
    // The default value comes from the service's own constant, while the 180 in the help text is
    // written out and has to be changed along with it.
    const QCommandLineOption intervalOption(
        QStringLiteral("feed-interval-seconds"),
        QStringLiteral("How often a new IR item and a new notice appear (default 180)."),
        QStringLiteral("N"),
        QString::number(tickora::sample::SampleService::kDefaultFeedIntervalSeconds));
    const QCommandLineOption failIrOption(
        QStringLiteral("fail-ir"),
        QStringLiteral("Answer the important-IR endpoint with HTTP 500."));
    const QCommandLineOption logOption(
        QStringLiteral("log-requests"),
        QStringLiteral("Print each request's method and target on standard error."));
    parser.addOptions(
        {portOption, masterOption, certOption, keyOption, intervalOption, failIrOption, logOption});
    // Prints the help or reports an unknown option and exits by itself, so the checks below see
    // known options only.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fatal(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    bool ok = false;
    // Read as a full unsigned int and range-checked before the later cast to quint16. Without the
    // check 65536 would wrap to 0 and silently take any free port. Text and negative numbers clear
    // ok.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535)
        fatal(QStringLiteral("--port wants a number from 0 to 65535"));
    const int interval = parser.value(intervalOption).toInt(&ok);
    if (!ok || interval < 1)
        fatal(QStringLiteral("--feed-interval-seconds wants a whole number of at least 1"));
    // The two flags differ when just one option is given. Both together select HTTPS below,
    // neither selects plain HTTP.
    if (parser.isSet(certOption) != parser.isSet(keyOption))
        fatal(QStringLiteral("--tls-cert and --tls-key go together"));

    // The default is relative to the executable, not the working directory. applicationDirPath()
    // needs the QCoreApplication created above.
    const QString masterPath =
        parser.isSet(masterOption)
            ? parser.value(masterOption)
            : QCoreApplication::applicationDirPath() + QStringLiteral("/data/companies.json");
    QString error;
    std::optional<tickora::company::CompanyMaster> master =
        tickora::company::CompanyMaster::load(masterPath, &error);
    if (!master)
        fatal(QStringLiteral("cannot load the company master %1: %2").arg(masterPath, error));
    // Taken now because the master is moved into the service on the next step and must not be read
    // afterwards.
    const auto companyCount = master->rows().size();

    tickora::sample::SampleService service(std::move(*master));
    service.setFeedIntervalSeconds(interval);
    service.setFailIr(parser.isSet(failIrOption));
    if (parser.isSet(logOption)) {
        service.setRequestObserver([](const tickora::httpd::HttpRequest& request) {
            std::fprintf(stderr, "orivex-sample-service: %s %s\n", request.method.constData(),
                         request.target.constData());
            std::fflush(stderr);
        });
    }

    bool listening = false;
    if (parser.isSet(certOption)) {
        // A PEM file may hold several certificates. The first is used as the server's own and the
        // rest are passed as its chain, so their order in the file matters.
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromData(readFile(parser.value(certOption)), QSsl::Pem);
        if (certificates.isEmpty())
            fatal(QStringLiteral("%1 holds no PEM certificate").arg(parser.value(certOption)));
        const QSslKey key = readKey(parser.value(keyOption));
        listening =
            service.listenTls(certificates.first(), key, quint16(port), certificates.mid(1));
    } else {
        listening = service.listen(quint16(port));
    }
    if (!listening)
        fatal(QStringLiteral("cannot listen on port %1: %2").arg(port).arg(service.errorString()));

    // Printed only once listening has succeeded, and with the port in use, which differs from the
    // option when that was 0. The flush matters when stdout is a pipe: the line would otherwise
    // sit in the buffer while the event loop runs, and a program waiting for it would hang.
    std::printf("PORT %u\n", unsigned(service.port()));
    std::fflush(stdout);
    std::fprintf(stderr, "orivex-sample-service: %zu companies, serving %s/\n",
                 size_t(companyCount), qPrintable(service.baseUrl().toString()));
    std::fflush(stderr);
    return app.exec();
}
