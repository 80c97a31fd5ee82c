// The PC as the program sees it: far pointers into conventional memory, I/O ports,
// interrupts, BIOS services, the console library, DOS files and the speaker.
// Every function acts on the machine currently installed (see machine.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the REGS unions assume a little-endian host");

// ---- Memory ---------------------------------------------------------------

struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;
};

constexpr FarPtr MK_FP(uint16_t seg, uint16_t off) { return FarPtr{seg, off}; }
constexpr uint32_t linear_address(FarPtr p) { return uint32_t(p.seg) * 16u + p.off; }
constexpr bool is_null(FarPtr p) { return p.seg == 0 && p.off == 0; }

constexpr uint16_t TEXT_SEGMENT = 0xB800;      // 80x25 colour text, character then attribute
constexpr uint16_t GRAPHICS_SEGMENT = 0xA000;  // mode 13h frame, 320x200 bytes

// A host view of conventional memory at p. At least 64 KB from p are addressable.
uint8_t* far_bytes(FarPtr p);

// Heap blocks in conventional memory; a null FarPtr when there is no room.
FarPtr farmalloc(uint32_t size);
void farfree(FarPtr block);
// A block that the DMA controller can reach in one transfer: it never crosses a 64 KB page.
FarPtr dma_alloc(uint16_t size);

// ---- Ports and interrupts -------------------------------------------------

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);

void disable();  // CLI: hold maskable interrupts back
void enable();   // STI: pending interrupts are served at the next bus cycle

using InterruptHandler = void (*)();
InterruptHandler getvect(uint8_t vector);                // DOS function 35h
void setvect(uint8_t vector, InterruptHandler handler);  // DOS function 25h

// The BIOS timer count at 0040:006Ch: 18.2 ticks a second (1,193,182 / 65,536) since
// the machine started. A read of memory: a loop that waits on a port or a shared word
// and also looks at the time still counts as polling.
uint32_t bios_timer_ticks();

// A memory cycle: the point where a pending interrupt may be served.
void bus_cycle();
// Called by SharedWord on every read; repeated reads of an unchanged value let time pass.
void shared_read_cycle(const void* where, uint16_t value);

// A word shared with an interrupt handler. Every read and write is a bus cycle,
// so a loop polling it sees the handler's change (the counterpart of volatile).
class SharedWord {
 public:
  constexpr SharedWord() = default;
  operator uint16_t() const {
    bus_cycle();
    shared_read_cycle(this, value_);
    return value_;
  }
  SharedWord& operator=(uint16_t v) {
    bus_cycle();
    value_ = v;
    return *this;
  }

 private:
  uint16_t value_ = 0;
};

// ---- BIOS ------------------------------------------------------------------

struct WORDREGS {
  uint16_t ax, bx, cx, dx, si, di, cflag, flags;
  uint16_t bp;  // for the calls that take a table at ES:BP
};
struct BYTEREGS {
  uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
  WORDREGS x;
  BYTEREGS h;
};
struct SREGS {
  uint16_t es, cs, ss, ds;
};

constexpr uint16_t FLAG_ZERO = 0x0040;

// INT 10h (video) and INT 16h (keyboard). Returns AX after the call.
int int86(int intno, REGS* in, REGS* out);
int int86x(int intno, REGS* in, REGS* out, SREGS* segs);

// ---- Console (text windows over video memory) ------------------------------

void window(int left, int top, int right, int bottom);
void gotoxy(int x, int y);
int wherex();
int wherey();
void clrscr();
void clreol();
void textcolor(int color);
void textbackground(int color);
void textattr(int attribute);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int cputs(const char* text);
int putch(int c);
int getch();   // a key without echo; 0 and then the scan code for an extended key
int kbhit();   // 1 when a key is waiting
// One word typed with echo: leading blanks, tabs and line ends skipped (and not echoed,
// so the cursor stays at the prompt), ended by a blank, tab or Enter. Backspace erases
// the last character and its echo; other control characters, extended keys and
// characters beyond capacity - 1 are not taken. Gives the word's length, or -1 when Esc
// was typed (the destination then holds an empty word).
int cread_word(char* destination, size_t capacity);
// One line typed with echo, as cread_word but ended by Enter alone: blanks after its
// first character are part of it, except those at its end (a tab, as a control
// character, is not taken).
int cread_line(char* destination, size_t capacity);
void delay(unsigned milliseconds);

// PC speaker
void sound(unsigned frequency_hz);
void nosound();

// ---- Standard output -------------------------------------------------------

// C stream output: to the host's standard output until the program first touches the
// display, then teletype output on the screen ("\n" becomes CR LF).
int dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int dos_puts(const char* text);  // like fputs to stdout: no line end added
// The run-time library's sprintf, bounded: at most capacity - 1 characters and a NUL.
int dos_sprintf(char* destination, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));

// ---- DOS -------------------------------------------------------------------

constexpr uint8_t DOS_READ = 0, DOS_WRITE = 1, DOS_READ_WRITE = 2;
// Sharing mode of function 3Dh, or'ed into the access mode: while the file is open so
// for writing, no other program may open it for writing too (sharing violation).
constexpr uint8_t DOS_DENY_WRITE = 0x20;
constexpr int DOS_SEEK_SET = 0, DOS_SEEK_CUR = 1, DOS_SEEK_END = 2;

// Codes of function 59h (get extended error) for the last file call that failed.
constexpr int DOS_ERROR_FILE_NOT_FOUND = 0x02, DOS_ERROR_PATH_NOT_FOUND = 0x03, DOS_ERROR_ACCESS_DENIED = 0x05,
              DOS_ERROR_SHARING = 0x20, DOS_ERROR_FILE_EXISTS = 0x50;
// The machine's own code: a symbolic link of the host stood where a call that follows
// none had to pass (DOS disks have no links).
constexpr int DOS_ERROR_LINK = 0x100;
int dos_extended_error();

int16_t dos_open(const char* path, uint8_t mode);  // -1 when it fails
// Write-only, created or truncated. A file open on any handle of the machine is not
// truncated (sharing violation): creating the open pack would destroy it.
int16_t dos_creat(const char* path);
// Function 5Bh: created only where nothing of that name exists (a link included, which
// is never followed); DOS_ERROR_FILE_EXISTS otherwise.
int16_t dos_creat_new(const char* path);
// As dos_creat and dos_chdir, but no symbolic link is followed below the current
// directory (which itself may have been reached through one): a link on the way, or as
// the file itself, fails with DOS_ERROR_LINK. For names that come from outside data.
int16_t dos_creat_nolink(const char* path);
int dos_chdir_nolink(const char* path);
// 1 when `path` names the file open on `handle` by any name (another spelling, a
// symbolic or a hard link); 0 otherwise, also when nothing is there.
int dos_same_file(const char* path, int16_t handle);
int32_t dos_read(int16_t handle, void* buffer, uint16_t count);         // bytes read, -1 on error
int32_t dos_write(int16_t handle, const void* buffer, uint16_t count);  // bytes written, -1 on error
int32_t dos_lseek(int16_t handle, int32_t offset, int whence);          // new position, -1 on error
int32_t dos_tell(int16_t handle);
int32_t dos_filelength(int16_t handle);
int dos_close(int16_t handle);  // 0, or -1 for a handle that is not open
int dos_commit(int16_t handle); // DOS function 68h: flush the file to the disk; 0 or -1
int dos_unlink(const char* path);  // a regular file; a symbolic link is not removed (DOS_ERROR_LINK)
int dos_rename(const char* from, const char* to);  // replaces an existing `to` in one step
// The file cut (or extended with zeros) to `size` bytes, as chsize does with DOS function
// 40h and a count of 0; 0 or -1.
int dos_chsize(int16_t handle, int32_t size);
// DOS function 60h (TRUENAME): the canonical full path of `path` (C:\DIR\FILE, links
// resolved), so two spellings of one file compare equal; 256 bytes; 0 or -1.
int dos_truename(const char* path, char* canonical);

int getdisk();                            // current drive, 0 for A:
int setdisk(int drive);                   // gives the number of drives
int getcurdir(int drive, char* directory);  // 0 = current drive; 256 bytes; no drive letter, no leading backslash
int dos_chdir(const char* path);          // 0 or -1
int dos_mkdir(const char* path);          // 0 or -1

struct dfree {
  uint32_t df_avail;  // available clusters
  uint32_t df_total;  // all clusters
  uint32_t df_bsec;   // bytes per sector
  uint32_t df_sclus;  // sectors per cluster; 0xFFFF for an invalid drive
};
void getdfree(uint8_t drive, dfree* space);  // drive 0 = current, 1 = A:

const char* dos_getenv(const char* name);  // nullptr when not set
[[noreturn]] void dos_exit(int status);
