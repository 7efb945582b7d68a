"""Journeys through the edit dialog on the demo board: one edit of every kind
of field, mass edits over a list and a range, refused values, and both answers
to the save question. Every change is checked in the working copy at once and
in the forum data file after the end."""
import os
import unittest

from journeys import (main, RECORD, ForumScreen, Run, Workspace, field, flag_field, integer_field,
                      read, text_field, with_field)


# PC colours as tmux reports them on a 16-colour terminal.
LIGHT_CYAN, LIGHT_RED, GREY, LIGHT_GREEN, WHITE, YELLOW, LIGHT_MAGENTA = 14, 9, 7, 10, 15, 11, 13


def other_flag(data, forum, name):
    return "N" if field(data, forum, name)[:1] == b"Y" else "Y"


class Editing(unittest.TestCase):
    def start(self):
        ws = Workspace(self)
        board = ws.demo_board()
        self.forum_data = os.path.join(board, "FORUM.DAT")
        self.work_copy = os.path.join(board, "TMPFORUM.DAT")
        self.original = read(self.forum_data)
        self.original_mtime = os.stat(self.forum_data).st_mtime_ns
        os.utime(self.forum_data, ns=(self.original_mtime - 10**10,) * 2)
        self.original_mtime -= 10**10
        return ForumScreen(Run(self, ws, ws.program(), [board]))

    def test_one_edit_of_every_kind_of_field_then_save(self):
        screen = self.start()
        data = self.original
        name = lambda forum: data[(forum - 1) * RECORD:(forum - 1) * RECORD + 20].decode("cp437").rstrip()
        flag = other_flag(data, 3, "KeepUploadsInForum")
        # display, forum, item typed, value typed, field, its new bytes, label, value prompt
        edits = [
            (0, 3, "B", flag, "KeepUploadsInForum", flag_field(flag), "Keep Uploads In Forum",
             "Set Flag To [Y] or [N], [Enter] = No Change :"),
            (1, 4, "b", "50", "LevelToJoin", integer_field(50), "Level To Join Forum",
             "Enter Level [0-999], [Enter] = No Change :"),
            (2, 8, "E", "7", "ExtendTimeFactor", integer_field(7), "Extend Time By Factor",
             "Enter Time Factor [0-9], [Enter] = No Change :"),
            (3, 5, "B", "#", "QuoteCharacter", text_field("#", 3), "Quote Character",
             "Enter Quote Character [3 Char Max], [Enter] = No Change :"),
            (3, 5, "A", "c:\\orv\\archive", "ForumDirPath", text_field("C:\\ORV\\ARCHIVE", 30),
             "Forum Directory Path", "Enter Path [30 Chars], [Enter] = No Change :"),
            (4, 6, "B", "comms", "MessageFileName", text_field("COMMS", 8), "Message File Name",
             "Enter Message File Name [8 Chars], [Enter] = No Change :"),
            # A leading backslash is the root of the board's drive C:.
            (4, 6, "A", "\\orv\\gen", "GenDirPath", text_field("\\ORV\\GEN", 30),
             "Gen Directory Path", "Enter Path [30 Chars], [Enter] = No Change :"),
            (5, 7, "B", "12/31/95", "SubscriptionDate", text_field("12/31/95", 8), "Subscription Date",
             "Enter Subscription Date [mm/dd/yy], [Enter] = No Change :"),
        ]

        def header_colours(cells):
            # "Editing Forum #3 - New Users - Keep Uploads In Forum" over "Set Flag To [Y] ..."
            picked = [cells[21][c - 1].fg for c in (1, 16, 18, 20, 30, 32)]
            self.assertEqual(picked, [LIGHT_CYAN, LIGHT_RED, GREY, LIGHT_GREEN, GREY, WHITE])
            self.assertEqual([cells[23][c - 1].fg for c in (1, 13, 14, 15)],
                             [YELLOW, YELLOW, LIGHT_RED, YELLOW])

        for display, forum, item, value, name_of_field, stored, label, prompt in edits:
            with self.subTest(field=name_of_field):
                screen.show(display)
                header = "Editing Forum #%d - %s - %s" % (forum, name(forum), label)
                screen.edit(str(forum), item, value, header=header, prompt=prompt,
                            look=header_colours if forum == 3 else None)
                data = with_field(data, forum, name_of_field, stored)
                screen.expect_page(data)
                self.assertEqual(read(self.work_copy), data)
        self.assertEqual(read(self.forum_data), self.original)
        self.assertEqual(screen.quit("Y"), 0)
        self.assertTrue(any("Saving Changes..." in row for row in screen.run.rows()))
        self.assertEqual(read(self.forum_data), data)
        self.assertEqual(os.stat(self.forum_data).st_mtime_ns // 10**9,
                         os.stat(self.work_copy).st_mtime_ns // 10**9)
        # No temporary left beside the forum data file; the file replaced is
        # the first backup.
        self.assertEqual(sorted(os.listdir(os.path.dirname(self.forum_data))),
                         [".quorbis.lock", "ARCHIVE", "FORUM.B01", "FORUM.DAT", "GEN", "MSGS",
                          "TMPFORUM.DAT", "UPLOAD", "VIVEDI.CNF"])
        self.assertEqual(read(os.path.join(os.path.dirname(self.forum_data), "FORUM.B01")),
                         self.original)

    def test_mass_edits_over_a_list_and_a_range(self):
        screen = self.start()
        data = self.original
        screen.edit("1,5,9", "h", "y", header="Editing Forums : [1,5,9] - Field H - Comments To Main")
        for forum in (1, 5, 9):
            data = with_field(data, forum, "CommentsToMain", flag_field("Y"))
        screen.expect_page(data)
        screen.show(1)
        screen.edit("3-7", "F", "77", header="Editing Forums : [3-7] - Field F - Level To Read Comments")
        for forum in range(3, 8):
            data = with_field(data, forum, "LevelReadComments", integer_field(77))
        screen.expect_page(data)
        self.assertEqual(read(self.work_copy), data)
        self.assertEqual(screen.quit("Y"), 0)
        self.assertEqual(read(self.forum_data), data)

    def test_refused_values_write_nothing_and_ask_no_save_question(self):
        screen = self.start()
        missing = "Subdirectory Does Not Exist."
        invalid_date = "Date Is Invalid..."
        # display, command, item, value, message, keys to answer it
        refusals = [
            (0, "2", "A", "X", None, 0),
            (1, "1", "G", "900", None, 0),
            (3, "1", "A", "C:\\ORV\\NOWHERE", missing, 1),
            (3, "1-3", "A", "C:\\NOWHERE", missing, 3),  # once for every forum
            # Tested as typed: a trailing or doubled separator names nothing,
            # and a leading one is drive C:'s root, not the host's.
            (3, "1", "A", "C:\\ORV\\MSGS\\", missing, 1),
            (4, "2", "A", "C:\\ORV\\\\GEN", missing, 1),
            (5, "3", "A", "\\ETC", missing, 1),
            (4, "1,2", "B", None, "You Cannot Mass Edit Message File Names...", 1),
            (5, "1", "B", "02/30/95", invalid_date, 1),
            (5, "1", "B", "1/31/95", invalid_date, 1),
        ]
        for display, command, item, value, message, keys in refusals:
            with self.subTest(display=display, command=command, value=value):
                screen.show(display)
                screen.edit(command, item, value, message=message, keys=keys)
                screen.expect_page(self.original)
        self.assertEqual(read(self.work_copy), self.original)
        self.assertEqual(screen.quit(None), 0)
        self.assertFalse(any("Save New" in row for row in screen.run.rows()))
        self.assertEqual(read(self.forum_data), self.original)
        self.assertEqual(os.stat(self.forum_data).st_mtime_ns, self.original_mtime)

    def test_answering_no_keeps_the_forum_data_file(self):
        for answer in ["N", ""]:
            with self.subTest(answer=answer):
                screen = self.start()
                flag = other_flag(self.original, 1, "KeepUploadsInForum")
                screen.edit("1", "B", flag)
                self.assertEqual(screen.quit(answer), 0)
                self.assertEqual(read(self.forum_data), self.original)
                self.assertEqual(os.stat(self.forum_data).st_mtime_ns, self.original_mtime)
                self.assertEqual(read(self.work_copy),
                                 with_field(self.original, 1, "KeepUploadsInForum", flag_field(flag)))


if __name__ == "__main__":
    main()
