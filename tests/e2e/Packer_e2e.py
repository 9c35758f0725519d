"""korva-pack.exe, the Windows build of the publisher's tool, under Wine: it
reads and writes names outside the ANSI code page (936 here) and produces
the very store the build machine's korva-pack produces from the same game."""
import os

import chunk_store
from e2e import E2ETestCase
from file_tree import tree, write_tree

TIMEOUT = 300


def make_game(root, seed):
    """A small game of mixed content; `seed` changes a few of its bytes."""
    write_tree(root, {
        "Game.exe": bytes((i * 7 + seed) % 251 for i in range(300_000)),
        "data/关卡/地图.pak": b"level " * 150_000 + bytes([seed]) * 64,
        "data/한국어/🎮 세이브.cfg": b"volume=7\n",
        "Ελληνικά/readme.txt": b"",
        "saves/槽位/": b"",
    })


class WindowsPackerTest(E2ETestCase):
    def pack_windows(self, version, game, store, *extra):
        exe = os.path.join(self.kit.build_dir, "bin", "korva-pack.exe")
        return self.kit.run(exe, ["--version", version, *extra, self.kit.win_path(game), self.kit.win_path(store)],
                            timeout=TIMEOUT)

    def test_both_builds_write_the_same_store_under_unicode_names(self):
        game = self.kit.path("游戏 게임")
        windows_store = self.kit.path("商店 스토어")
        host_store = self.kit.path("host-store")
        for version, seed in (("1.0", 1), ("1.1", 2)):
            make_game(game, seed)
            code, output = self.pack_windows(version, game, windows_store)
            self.assertEqual(0, code, output)
            self.assertIn(f"latest.json names version {version}", output)
            chunk_store.pack(self.kit.host_program("korva-pack"), game, host_store, version)
            self.assertEqual(tree(host_store), tree(windows_store), f"version {version}")
        self.assertTrue(any("🎮" in name for name in tree(game)))

    def test_signing_is_left_to_the_build_machine(self):
        game = self.kit.path("game")
        make_game(game, 1)
        key = self.kit.path("publisher.pem")
        with open(key, "w") as f:
            f.write("-----BEGIN PRIVATE KEY-----\n-----END PRIVATE KEY-----\n")
        store = self.kit.path("store")
        code, output = self.pack_windows("1.0", game, store, "--sign", self.kit.win_path(key))
        self.assertEqual(1, code, output)
        self.assertIn("cannot sign", output)
        self.assertFalse(os.path.exists(os.path.join(store, "latest.json")))
