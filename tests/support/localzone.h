#pragma once
// The local time zone for one test: TZ is set for the test's own process and put back as it
// was when the object goes.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class LocalZone {
public:
    explicit LocalZone(const char* zone) : previous_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    QByteArray previous_;
    bool had_;
};
