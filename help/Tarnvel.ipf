.* Tarnvel help library source. Installed as Tarnvel.hlp.
.* Format: see help/README.md. Lines starting with .* are comments.
:userdoc.
:title.Tarnvel Help

:h1 res=2100.Tarnvel
:p.Tarnvel encrypts and decrypts files. You choose one file, name the
file to write, choose the keys and start the job. A progress window shows
the status, a percentage and a bar while the work is done, and you can
stop the job at any time.
:p.The main window has three menus:
:ul.
:li.:link reftype=hd res=2110.File:elink. holds the two jobs,
:link reftype=hd res=2120.Encrypt:elink. and
:link reftype=hd res=2130.Decrypt:elink., and
:link reftype=hd res=2140.Exit:elink..
:li.:link reftype=hd res=2200.Utilities:elink. holds
:link reftype=hd res=2210.Generate keys:elink. and
:link reftype=hd res=2220.Settings:elink..
:li.:link reftype=hd res=2300.Help:elink. opens this help.
:eul.
:p.Before your first job, make keys with Generate keys (Alt+G). Read
:link reftype=hd res=2400.About keys:elink. and
:link reftype=hd res=2410.What encryption protects:elink. before you
trust a file to the program.
:p.File names start with a drive letter, for example
H:\letters\bank.txt; see :link reftype=hd res=2420.Drives and names:elink..
:p.Press F1 in any window or on any highlighted menu item to get help on
it.

:h1 res=2110.File menu
:p.The File menu starts the two jobs of the program.
:ul.
:li.:hp2.Encrypt:ehp2. opens the Encrypt file window.
:li.:hp2.Decrypt:ehp2. opens the Decrypt file window.
:li.:hp2.Exit:ehp2. (F3) ends the program.
:eul.
:p.See :link reftype=hd res=2120.Encrypt:elink. and
:link reftype=hd res=2130.Decrypt:elink..

:h1 res=2120.Encrypt
:p.Opens the :link reftype=hd res=3100.Encrypt file:elink. window. There
you name the file to encrypt and the encrypted file to write, choose the
keys and start the job.
:p.The encrypted file has exactly the same length as the original. The
original file is not changed or deleted; remove it yourself when you no
longer need it.

:h1 res=2130.Decrypt
:p.Opens the :link reftype=hd res=4100.Decrypt file:elink. window. There
you name an encrypted file and the file to write, choose the keys that
encrypted it and start the job.
:p.Decryption needs exactly the keys used for encryption. With other keys
the program still writes a file, but its contents are meaningless: the
program cannot tell a wrong key from a right one. See
:link reftype=hd res=2410.What encryption protects:elink..

:h1 res=2140.Exit
:p.Ends the program (also F3, or closing the window). When
:hp2.Save window position:ehp2. is checked in
:link reftype=hd res=2220.Settings:elink., the position and size of the
main window are stored and used at the next start.
:p.All keys held by the program are wiped from memory when it ends. They
are never written to disk, so keep your pass phrase or your key words.

:h1 res=2200.Utilities menu
:p.The Utilities menu holds:
:ul.
:li.:link reftype=hd res=2210.Generate keys:elink. (Alt+G): make the keys
that the jobs use.
:li.:link reftype=hd res=2220.Settings:elink. (Alt+S): default names and
options.
:eul.

:h1 res=2210.Generate keys
:p.Opens the :link reftype=hd res=5100.Generate keys:elink. window and
makes the :hp2.selected keys:ehp2., which every job uses when
:hp2.Use selected keys:ehp2. is chosen.
:p.If no keys are selected yet but default keys were made in the
Settings window, the window starts from a copy of the default keys.
:p.The keys stay selected until the program ends. They are never stored;
at the next start make them again from the same pass phrase or key words.
See :link reftype=hd res=2400.About keys:elink..

:h1 res=2220.Settings
:p.Opens the :link reftype=hd res=6100.Settings:elink. window: the drive,
directory and extension from which the job windows build the names they
suggest, four options, and the default keys.

:h1 res=2300.Help menu
:p.The Help menu opens this online help:
:ul.
:li.:link reftype=hd res=2310.Help index:elink. lists every help topic.
:li.:link reftype=hd res=2320.General help:elink. describes the current
window.
:li.:link reftype=hd res=2330.Using help:elink. explains the help window.
:li.:link reftype=hd res=2340.Keys help:elink. lists the keys you can
press.
:li.:link reftype=hd res=2350.Product information:elink. shows the
program's version.
:eul.
:p.If the help library cannot be loaded, the first four items are
disabled.

:h1 res=2310.Help index
:p.Shows the index: every help topic by its title, in alphabetical order.
Select a title to read it.

:h1 res=2320.General help
:p.Shows the general help of the window you are working in, for example
:link reftype=hd res=2100.the main window:elink..

:h1 res=2330.Using help
:p.Shows how to use the help window: follow the highlighted links, go
back with :hp2.Back:ehp2., see every topic with :hp2.Index:ehp2., and
return to the start with :hp2.Contents:ehp2..

:h1 res=2340.Keys help
:p.Keys of the main window:
:dl.
:dt.Alt+G
:dd.Generate keys.
:dt.Alt+S
:dd.Settings.
:dt.F3
:dd.Exit.
:dt.F1
:dd.Help on the window, field or highlighted menu item.
:dt.F10 or Alt
:dd.Moves to the menu bar.
:edl.
:p.In every window Tab moves to the next field, Enter presses the
default button and Esc leaves the window where it can be left.

:h1 res=2350.Product information
:p.Shows the program's name, version and makers. Press Enter or select
OK to close it.

:h1 res=2400.About keys
:p.A key set is 256 bits: eight words of eight hexadecimal digits. The
same key set that encrypted a file must be used to decrypt it.
:p.You can make a key set in three ways in the
:link reftype=hd res=5100.Generate keys:elink. window:
:ul.
:li.:hp2.From a pass phrase.:ehp2. The same pass phrase always gives the
same keys, so you only need to remember the phrase. Choose a long phrase
that nobody could guess: a few unrelated words are better than one
clever word.
:li.:hp2.By typing eight key words:ehp2. you were given or wrote down.
:li.:hp2.With Random keys.:ehp2. The keys come from the system's random
source. Write the eight words down and keep them safe before you encrypt
anything: without them the file can never be decrypted.
:eul.
:p.The :hp2.key check value:ehp2. shown in the window is derived from
the keys. When it is the same as last time, you typed the pass phrase or
the words the same way. It reveals nothing useful about the keys.
:p.:hp2.One time keys:ehp2. in a job window make a key set for that job
only. The program never stores any key: keys live in memory until the
program ends and are then wiped.

:h1 res=2410.What encryption protects
:p.The program encrypts with the GOST 28147-89 cipher and a 256-bit key.
Without the keys nobody can read the contents of an encrypted file.
:p.What it does :hp1.not:ehp1. protect:
:ul.
:li.The length of the file, its name, its dates and the fact that it
exists.
:li.Equal contents. A file is encrypted in pieces of 4096 bytes (bytes
0 to 4095, 4096 to 8191, and so on), each on its own, and the same piece
under the same keys always gives the same encrypted piece. So the same
file encrypted twice gives the same encrypted file; two equal pieces
give equal encrypted pieces wherever they are, in one file or in two
files encrypted with the same keys; and two pieces that begin with the
same bytes give encrypted pieces that begin with the same bytes, in steps
of 8 bytes (except the last 16 bytes of a piece). Anyone who sees the
encrypted files can tell which pieces are equal or begin alike. Use
different keys for files that should not be compared.
:li.Changes: there is no integrity check. A damaged or altered encrypted
file decrypts without warning; the damage stays in the pieces that were
changed. Decrypting with wrong keys also gives a meaningless file
without warning.
:li.The original: encrypting does not delete the original file.
:eul.

:h1 res=2420.Drives and names
:p.Names are written with a drive letter, a colon and a path with
backslashes, for example C:\tmp\report.txt. Each drive letter stands
for a directory of the computer:
:ul.
:li.C: is the root of the file system, /.
:li.H: is your home directory.
:li.D:, E: and the next free letters are removable media (USB sticks,
discs) mounted under /media, /run/media or /mnt. Each keeps its letter
from the first time it was seen; a medium that is not inserted is
reported as not ready.
:eul.
:p.The letters are kept in the drive map, the text file
~/.config/tarnvel/drives (in $XDG_CONFIG_HOME/tarnvel when that is set).
It is written with the letters above the first time the program starts.
Each line names one drive: the letter, a colon, the directory (in double
quotes when it holds blanks) and, for a medium, the word removable, for
example
:sl.
:li.C: /
:li.H: /home/ann
:li.D: "/media/ann/USB STICK" removable
:esl.
:p.To change a letter or add one, edit the file while the program is not
running; a line starting with # is a comment. The map is read when the
program starts.
:p.Letters in names may be upper or lower case, and so may the names
themselves: a name that exists on the disk in another case is found.

:h1 res=3100.Encrypt file
:p.Encrypts one file into a new file.
:ol.
:li.Type the :link reftype=hd res=3110.file to encrypt:elink. or pick it
with :link reftype=hd res=3160.File list:elink..
:li.Check the name of the :link reftype=hd res=3120.encrypted
file:elink.; the program suggests one built from the
:link reftype=hd res=6100.Settings:elink..
:li.Choose :link reftype=hd res=3130.Use selected keys:elink. or
:link reftype=hd res=3140.One time keys:elink..
:li.Select :link reftype=hd res=3150.Encrypt:elink..
:eol.
:p.The status line, the percentage and the bar show the progress;
:link reftype=hd res=3190.Stop:elink. ends the job early. When the job is
over you can start another one or close the window with
:link reftype=hd res=3180.Cancel:elink..
:p.Encryption works in pieces of 4096 bytes, and the encrypted file has
the same length as the original. See
:link reftype=hd res=2410.What encryption protects:elink..

:h1 res=3110.File to encrypt
:p.The name of the file to encrypt, with its drive and directory, for
example C:\letters\bank.txt. The file is only read, never changed.
:p.Select :link reftype=hd res=3160.File list:elink. to pick it from a
list instead of typing it.

:h1 res=3120.Encrypted file
:p.The name of the file to write. The program suggests
UNTITLED with the default extension in the default directory of the
:link reftype=hd res=6100.Settings:elink.; change it as you like.
:p.If the file already exists you are asked before it is overwritten.
It cannot be the file to encrypt itself.

:h1 res=3130.Use selected keys
:p.Encrypts with the keys made with
:link reftype=hd res=2210.Generate keys:elink. or, if none were made, with
the default keys of the :link reftype=hd res=6180.Settings:elink..
If neither exists, the program asks you to make keys first.

:h1 res=3140.One time keys
:p.When you select Encrypt, the
:link reftype=hd res=5100.Generate keys:elink. window opens and the keys
you make there are used for this job only. The selected keys are not
changed.
:p.Remember the pass phrase or write down the key words: they are needed
to decrypt the file.

:h1 res=3150.Encrypt
:p.Starts the job. It is available when both names are filled in and no
job is running. The status line then shows what the program is doing;
with :link reftype=hd res=6150.Show progress:elink. checked it shows each
step.
:p.When the job ends the status reads Complete., and with
:link reftype=hd res=6160.Inform on completion:elink. checked a message
tells you whether the whole file was done. A job that fails (the file
cannot be read or created, the disk is full) reads Failed., and a
message tells what went wrong.

:h1 res=3160.File list
:p.Opens the standard file window so that you can pick the file to
encrypt. The chosen name is put into the
:link reftype=hd res=3110.File to encrypt:elink. field.

:h1 res=3180.Cancel
:p.Closes the window. It is available only while no job runs; stop a
running job first with :link reftype=hd res=3190.Stop:elink..

:h1 res=3190.Stop
:p.Stops the running job. The piece in hand is finished, so the
encrypted file holds whole pieces only, and the status reads Encryption
cancelled.
:p.An incomplete encrypted file is deleted when
:link reftype=hd res=6140.Remove incomplete files:elink. is checked and
kept otherwise. A job that had already finished is never deleted.
When the name of the encrypted file is a symbolic link, the file the
link points to is the one written and the one deleted; the link stays.

:h1 res=4100.Decrypt file
:p.Decrypts one encrypted file into a new file.
:ol.
:li.Type the :link reftype=hd res=4110.file to decrypt:elink. or pick it
with :link reftype=hd res=4160.File list:elink..
:li.Check the name of the :link reftype=hd res=4120.decrypted
file:elink..
:li.Choose :link reftype=hd res=4130.Use selected keys:elink. or
:link reftype=hd res=4140.One time keys:elink.: the keys must be the ones
that encrypted the file.
:li.Select :link reftype=hd res=4150.Decrypt:elink..
:eol.
:p.The status line, the percentage and the bar show the progress;
:link reftype=hd res=4190.Stop:elink. ends the job early and
:link reftype=hd res=4180.Cancel:elink. closes the window.
:p.With wrong keys the decrypted file is meaningless; the program cannot
warn you. See :link reftype=hd res=2410.What encryption protects:elink..

:h1 res=4110.File to decrypt
:p.The name of the encrypted file, with its drive and directory. The
program suggests UNTITLED with the default extension in the default
directory of the :link reftype=hd res=6100.Settings:elink.. The file is
only read, never changed.

:h1 res=4120.Decrypted file
:p.The name of the file to write. The program suggests the name Decrypt
in the default directory. If the file already exists you are asked
before it is overwritten. It cannot be the file to decrypt itself.

:h1 res=4130.Use selected keys
:p.Decrypts with the keys made with
:link reftype=hd res=2210.Generate keys:elink. or, if none were made, with
the default keys of the :link reftype=hd res=6180.Settings:elink..

:h1 res=4140.One time keys
:p.When you select Decrypt, the
:link reftype=hd res=5100.Generate keys:elink. window opens: type the
pass phrase or the key words that encrypted the file. The keys are used
for this job only.

:h1 res=4150.Decrypt
:p.Starts the job. It is available when both names are filled in and no
job is running. The decrypted file has the same length as the encrypted
one.

:h1 res=4160.File list
:p.Opens the standard file window so that you can pick the file to
decrypt. The chosen name is put into the
:link reftype=hd res=4110.File to decrypt:elink. field.

:h1 res=4180.Cancel
:p.Closes the window. It is available only while no job runs.

:h1 res=4190.Stop
:p.Stops the running job after the piece in hand, and the status reads
Decryption cancelled. The incomplete decrypted file is deleted when
:link reftype=hd res=6140.Remove incomplete files:elink. is checked and
kept otherwise.

:h1 res=5100.Generate keys
:p.Makes a key set from a pass phrase, from eight key words, or at
random. See :link reftype=hd res=2400.About keys:elink..
:ul.
:li.Type a :link reftype=hd res=5120.pass phrase:elink. and press Enter:
the keys are derived from it. This takes a moment.
:li.Or leave the pass phrase empty and type the eight
:link reftype=hd res=5110.key words:elink..
:li.Or select :link reftype=hd res=5150.Random keys:elink..
:eul.
:p.:hp2.Show key:ehp2. displays the key words; keep it unchecked when
someone can see your screen. The key check value lets you see that you
made the same keys as last time. It is always that of the keys OK will
make: while a pass phrase is typed it shows ... until the keys of the
phrase have been worked out, a moment after you stop typing.
:p.:link reftype=hd res=5130.OK:elink. takes the keys,
:link reftype=hd res=5140.Cancel:elink. leaves the keys as they were.

:h1 res=5110.Key words
:p.The key set as eight words of eight hexadecimal digits each (0 to 9
and A to F). They are hidden unless :hp2.Show key:ehp2. is checked.
:p.If you type words, every field must hold a valid hexadecimal number;
otherwise the program tells you and the window stays open. Write the
words down and keep them in a safe place if you want to decrypt your
files later without a pass phrase.

:h1 res=5120.Pass phrase
:p.A phrase from which the keys are derived. The same phrase always
gives the same keys, on any computer. It is hidden as you type and
wiped from memory once the keys are made.
:p.Use a long phrase that nobody can guess. Anyone who knows the phrase
can decrypt your files; if you forget it, nobody can.

:h1 res=5130.OK
:p.Makes the keys: from the pass phrase if one was typed, otherwise from
the eight key words, and closes the window.

:h1 res=5140.Cancel
:p.Closes the window and leaves the keys as they were. In a job window
with One time keys, no job is started with new keys.

:h1 res=5150.Random keys
:p.Fills the eight key words with random values from the system's
random source. Check :hp2.Show key:ehp2. and write the words down before
you use the keys: they cannot be made again.

:h1 res=6100.Settings
:p.Sets the defaults from which the job windows build the names they
suggest, and four options.
:ul.
:li.:link reftype=hd res=6110.Drive:elink.,
:link reftype=hd res=6120.path:elink. and
:link reftype=hd res=6130.extension:elink..
:li.:link reftype=hd res=6140.Remove incomplete files:elink.,
:link reftype=hd res=6150.Show progress:elink.,
:link reftype=hd res=6160.Inform on completion:elink.,
:link reftype=hd res=6170.Save window position:elink..
:li.:link reftype=hd res=6180.Default keys:elink..
:eul.
:p.The options take effect as soon as you click them.
:link reftype=hd res=6190.OK:elink. stores all settings in the profile
Tarnvel.ini for the next start.
:p.The profile is kept in the directory the program starts in. Started
from the desktop menu, that is the folder tarnvel in your configuration
directory (~/.config/tarnvel, or tarnvel in XDG_CONFIG_HOME when that is
set); started from a terminal, it is the current directory.

:h1 res=6110.Drive
:p.The drive of the default directory. The list shows every drive the
program knows.

:h1 res=6120.Path
:p.The default directory on the chosen drive, for example \secret or
\data\vault, at most 64 characters. Leave it empty for the drive's root.
If the directory does not exist, OK offers to create it.

:h1 res=6130.Extension
:p.The extension of suggested encrypted file names, at most three
characters, for example TNV.

:h1 res=6140.Remove incomplete files
:p.When checked, the output file of a job that you stop is deleted, so
that no partial file is left behind. When unchecked it is kept with the
pieces done so far. A job that fails or finishes is never deleted.
:p.When the output name is a symbolic link, the file the link points to
holds the data, so that file is deleted and the link is kept: the link
is yours, the job did not make it, and the next job with that name
writes to the same place again. A device or a pipe is never deleted.

:h1 res=6150.Show progress
:p.When checked, the status line shows every step of a job (reading,
encrypting, writing). When unchecked it shows one text for the whole job,
which is a little faster.

:h1 res=6160.Inform on completion
:p.When checked, a message tells you at the end of each job whether the
whole file was done or the job was stopped.

:h1 res=6170.Save window position
:p.When checked, the position and size of the main window are stored
when the program ends and used at the next start. A stored position
that does not fit the screen, or a window too small to use, is brought
onto the screen at a usable size.

:h1 res=6180.Default keys
:p.Opens the :link reftype=hd res=5100.Generate keys:elink. window and
makes the default keys. Jobs use them when no keys were selected with
:link reftype=hd res=2210.Generate keys:elink., and Generate keys starts
from them. Like all keys they are kept only until the program ends.

:h1 res=6190.OK
:p.Stores the settings. If the directory does not exist on the chosen
drive you are asked whether to create it: Yes creates it, No stores the
settings anyway, Cancel returns to the window. If it cannot be created,
a message tells why and the window stays open so that you can correct
the path.
:p.If the settings file cannot be written (for example when you may not
write to its directory), a message says that the settings could not be
saved and names the file; they stay in effect until the program ends.
The same message comes when the program ends and cannot store the
settings then, unless you have been told already.
:p.A path with a part that is . or .., or that ends in a dot, and an
extension with a dot, \, /, :, *, ?, ", <, > or |, cannot be stored: a
message says so and the window stays open.

:h1 res=6200.Cancel
:p.Closes the window without taking the drive, path and extension. The
options you clicked stay in effect for this run, and they are stored the
next time the settings are written: when the program ends with
:link reftype=hd res=6170.Save window position:elink. checked (the window
position is stored then), or at the next OK in this window.

:h1 res=9100.Product information
:p.Shows the program's name and version, its makers and its licence.

:h1 res=9110.OK
:p.Closes the Product information window. Pressing Enter does the
same, and Esc closes it as well.
:euserdoc.
