/* Commands, their notifiers, and the host services that make them. */
#ifndef ORVO_ABI_COMMAND_H
#define ORVO_ABI_COMMAND_H

#include "interface.h"

/* A command: 43 operations, entries 3 to 45. ActionA, ActionB and Execute answer nothing:
 * failures go into the command's message (Message hands it out with a new reference). */
#define ZR_ENTRIES_IZrCommand(X, C)                                                         \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, UserName, RC, const char ** /*outText*/)                              \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Description, RC, const char ** /*outText*/)                          \
    X(C, 12, ZrResult, Flags, RC, uint32_t * /*outFlags*/)                                  \
    X(C, 13, ZrResult, Entry13, RC)                                                         \
    X(C, 14, ZrResult, Entry14, RC)                                                         \
    X(C, 15, ZrResult, Entry15, RC)                                                         \
    X(C, 16, ZrResult, Entry16, RC)                                                         \
    X(C, 17, ZrResult, Message, RC, void ** /*outMessage*/)                                 \
    X(C, 18, ZrResult, Enable, RC, void * /*message*/)                                      \
    X(C, 19, ZrResult, Entry19, RC)                                                         \
    X(C, 20, void, ActionA, NONE)                                                           \
    X(C, 21, void, ActionB, NONE)                                                           \
    X(C, 22, void, Execute, NONE, uint32_t /*flags*/)                                       \
    X(C, 23, ZrResult, Entry23, RC)                                                         \
    X(C, 24, ZrResult, ArgFlags, RC, uint32_t /*index*/, uint32_t * /*outFlags*/)           \
    X(C, 25, ZrResult, ArgClear, RC, uint32_t /*index*/)                                    \
    X(C, 26, ZrResult, ArgResetAll, RC)                                                     \
    X(C, 27, ZrResult, ArgSetTypes, RC)                                                     \
    X(C, 28, ZrResult, Entry28, RC)                                                         \
    X(C, 29, ZrResult, Entry29, RC)                                                         \
    X(C, 30, ZrResult, Entry30, RC)                                                         \
    X(C, 31, ZrResult, Entry31, RC)                                                         \
    X(C, 32, ZrResult, Entry32, RC)                                                         \
    X(C, 33, ZrResult, Entry33, RC)                                                         \
    X(C, 34, ZrResult, Entry34, RC)                                                         \
    X(C, 35, ZrResult, Entry35, RC)                                                         \
    X(C, 36, ZrResult, DialogInit, RC)                                                      \
    X(C, 37, ZrResult, Entry37, RC)                                                         \
    X(C, 38, ZrResult, ArgEnable, RC, uint32_t /*index*/)                                   \
    X(C, 39, ZrResult, Entry39, RC)                                                         \
    X(C, 40, ZrResult, Entry40, RC)                                                         \
    X(C, 41, ZrResult, Query, RC, uint32_t /*index*/, void * /*valueArray*/)                \
    X(C, 42, ZrResult, NotifyAddClient, RC, int32_t /*argument*/, void * /*client*/)        \
    X(C, 43, ZrResult, NotifyRemoveClient, RC, void * /*client*/)                           \
    X(C, 44, ZrResult, Entry44, RC)                                                         \
    X(C, 45, ZrResult, Entry45, RC)
/* The EntryN placeholders hold table positions, because callers reach an operation by its slot
   offset alone. With 8-byte function pointers Execute, entry 22, must sit at byte 22 * 8 = 176;
   dropping the Entry19 row would move it to 168, and the offset assertions would stop the build
   from ActionA onward. Those assertions compare only a row's position with its written number.
   Exchanging two names between rows, or changing an argument type, still compiles but makes the
   two sides of the boundary disagree about what a slot does, so names and signatures have to be
   kept in step by hand. */
ZR_DECLARE_INTERFACE(IZrCommand,
                     {0xDB970A3B, 0xDCE1, 0x4679, {0xA4, 0xBF, 0xB5, 0xF1, 0xDF, 0xF4, 0xDB, 0x0D}})

/* A notifier client; the host keeps it alive until NotifyRemoveClient. */
#define ZR_ENTRIES_IZrCommandEvent(X, C)                                                    \
    X(C, 3, ZrResult, Event, RC, uint32_t /*flags*/)
ZR_DECLARE_INTERFACE(IZrCommandEvent,
                     {0xF7CD29B5, 0x6858, 0x445B, {0xBE, 0x6D, 0x83, 0x47, 0x60, 0x3B, 0x47, 0xE9}})

/* SpawnCommand answers an object with IZrCommand and IZrAttributes. */
#define ZR_ENTRIES_IZrCommandService(X, C)                                                  \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, SpawnCommand, RC, void * /*reserved*/, const char * /*command*/,     \
      void ** /*outCommand*/)                                                               \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, Entry13, RC)                                                         \
    X(C, 14, ZrResult, Entry14, RC)                                                         \
    X(C, 15, ZrResult, Entry15, RC)                                                         \
    X(C, 16, ZrResult, Entry16, RC)                                                         \
    X(C, 17, ZrResult, Entry17, RC)                                                         \
    X(C, 18, ZrResult, Entry18, RC)                                                         \
    X(C, 19, ZrResult, Entry19, RC)                                                         \
    X(C, 20, ZrResult, Entry20, RC)                                                         \
    X(C, 21, ZrResult, Entry21, RC)                                                         \
    X(C, 22, ZrResult, Entry22, RC)                                                         \
    X(C, 23, ZrResult, Entry23, RC)                                                         \
    X(C, 24, ZrResult, Entry24, RC)                                                         \
    X(C, 25, ZrResult, Entry25, RC)                                                         \
    X(C, 26, ZrResult, Entry26, RC)                                                         \
    X(C, 27, ZrResult, Entry27, RC)                                                         \
    X(C, 28, ZrResult, Entry28, RC)                                                         \
    X(C, 29, ZrResult, Entry29, RC)                                                         \
    X(C, 30, ZrResult, Entry30, RC)                                                         \
    X(C, 31, ZrResult, Entry31, RC)                                                         \
    X(C, 32, ZrResult, Entry32, RC)                                                         \
    X(C, 33, ZrResult, Entry33, RC)                                                         \
    X(C, 34, ZrResult, Entry34, RC)                                                         \
    X(C, 35, ZrResult, Entry35, RC)                                                         \
    X(C, 36, ZrResult, Entry36, RC)                                                         \
    X(C, 37, ZrResult, Entry37, RC, void * /*value*/, uint32_t /*flags*/)                   \
    X(C, 38, ZrResult, Entry38, RC, void * /*a*/, void * /*b*/, void * /*c*/)               \
    X(C, 39, ZrResult, Entry39, RC)                                                         \
    X(C, 40, ZrResult, Entry40, RC)                                                         \
    X(C, 41, ZrResult, Entry41, RC)                                                         \
    X(C, 42, ZrResult, Entry42, RC)                                                         \
    X(C, 43, ZrResult, Entry43, RC)                                                         \
    X(C, 44, ZrResult, Entry44, RC)                                                         \
    X(C, 45, ZrResult, Entry45, RC)                                                         \
    X(C, 46, ZrResult, Entry46, RC)                                                         \
    X(C, 47, ZrResult, Entry47, RC)                                                         \
    X(C, 48, ZrResult, Entry48, RC)                                                         \
    X(C, 49, ZrResult, Entry49, RC)                                                         \
    X(C, 50, ZrResult, Entry50, RC)                                                         \
    X(C, 51, ZrResult, Entry51, RC)                                                         \
    X(C, 52, ZrResult, Entry52, RC)                                                         \
    X(C, 53, ZrResult, Query, RC, void * /*command*/, int32_t /*argument*/,                 \
      void ** /*outValueArray*/)
ZR_DECLARE_INTERFACE(IZrCommandService,
                     {0x9DB8BA65, 0x8C36, 0x45A7, {0xB4, 0x03, 0xDF, 0x7B, 0xA5, 0x9B, 0xA6, 0xC2}})

/* Clients are IZrCommandEvent objects, held without a reference. */
#define ZR_ENTRIES_IZrNotifier(X, C)                                                        \
    X(C, 3, ZrResult, Name, RC, const char ** /*outName*/)                                  \
    X(C, 4, ZrResult, SetArgs, RC, const char * /*args*/)                                   \
    X(C, 5, ZrResult, Args, RC, const char ** /*outArgs*/)                                  \
    X(C, 6, ZrResult, AddClient, RC, void * /*client*/)                                     \
    X(C, 7, ZrResult, RemoveClient, RC, void * /*client*/)
ZR_DECLARE_INTERFACE(IZrNotifier,
                     {0x68725BA4, 0x8EF9, 0x4DE4, {0x87, 0x92, 0x74, 0xCF, 0x09, 0x07, 0x99, 0xC3}})

#define ZR_ENTRIES_IZrNotifierService(X, C)                                                 \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, SpawnNotifier, RC, const char * /*server*/, const char * /*args*/,    \
      void ** /*outNotifier*/)
ZR_DECLARE_INTERFACE(IZrNotifierService,
                     {0x4A3B31B0, 0xA8F8, 0x430A, {0x96, 0x11, 0x9D, 0x30, 0xE5, 0x1C, 0xBB, 0xBA}})

#endif
