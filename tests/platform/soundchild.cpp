// Plays the alert sound when told, for the sound's tests, which watch what a program that
// plays it says and how it ends: soundchild reads commands from standard input, "play" (it
// answers "played" once PlayAlertSound has returned) and "quit" (or the end of the input),
// after which it returns from main at once, whatever the sound's thread is doing.
#include "platform/sound.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quandel"));
    std::string command;
    while (std::getline(std::cin, command) && command != "quit") {
        if (command == "play") {
            PlayAlertSound();
            std::puts("played");
            std::fflush(stdout);
        }
    }
    return 0;
}
