/*
 * Gives the one Module1 instance, built on first call and kept for the program's life.
 */
#include "Module1.h"

Module1& module1() {
    static Module1 globals;
    return globals;
}
