"""The stand-in web service's data folder: accounts, links, news and the map catalogue.

    DIR/service.json   links, news and catalogue (addresses may hold "{base}", the server's own address)
    DIR/accounts.json  accounts: salted password hashes and each account's online key schemes
    DIR/maps/          the map files the catalogue offers

`ensure(DIR)` writes the default set into a folder that has no service.json; everything in it is
deterministic except the password salts. Standard library only.
"""

from __future__ import annotations

import hashlib
import hmac
import json
import os
import secrets
import struct
from pathlib import Path
from typing import Optional

DEMO_ACCOUNT = "demo"
DEMO_PASSWORD = "war3demo"
HASH_ITERATIONS = 100_000

# Key codes of the program's key table: Q W E R, the hero skills Ski_1 ... Ski_4, the digits.
_Q, _W, _E, _R = 81, 87, 69, 82
_SKI = {n: 126 + n for n in range(1, 8)}

DEFAULT_ACCOUNTS = [
    # name, password, schemes (name, [(first code, second code), ...])
    (DEMO_ACCOUNT, DEMO_PASSWORD, [
        ("英雄技能", [(_Q, _SKI[1]), (_W, _SKI[2]), (_E, _SKI[3]), (_R, _SKI[4])]),
        ("物品栏", [(90, 97), (88, 98), (67, 99), (90, 100)]),  # Z X C and Z again: the second Z is not listed
        ("空组合", []),
    ]),
    ("玩家一", "p&=+ 魔兽", [("单键", [(_Q, _SKI[1])])]),
    ("empty", "emptypass", []),
]

DEFAULT_LINKS = [
    ("访问Tovrinak", "{base}/"),
    ("官方网站", "{base}/war3"),
    ("注册帐号", "{base}/reg.html"),
    ("新版下载", "{base}/war3/download.html"),
    ("地图专区", "{base}/war3/maps.html"),
]

DEFAULT_NEWS = {
    "headline": "Velkhorn 新闻",
    "newest": "2.1",
    "link_text": "检查新版本",
    "items": [
        ("{base}/war3/news/1.html", "新版本2.1发布，修正若干问题", "公告"),
        ("{base}/war3/news/2.html", "本周地图推荐：守卫剑阁", "地图"),
        ("{base}/war3/news/3.html", "自定义改键方案使用说明", "帮助"),
        ("{base}/war3/news/4.html", "录像分析功能介绍", "帮助"),
    ],
}

# category, name, note, file, size; the last address ends in ".rar", as the program accepts a catalogue
# only when its text ends that way.
DEFAULT_MAPS = [
    ("对抗", "澄海3C", "经典对抗", "chenghai3c.w3x", 6_000),
    ("对抗", "冰封王座对战地图合集第一辑", "名字很长的地图", "duizhan-heji-1.w3x", 3_000),
    ("防守", "守卫剑阁", "防守图", "shouwei-jiange.w3x", 9_500),
    ("TD塔", "元素塔防", "塔防", "element-td.w3x", 4_100),
    ("角色", "仙之侠道", "角色扮演", "xianzhixiadao.w3x", 12_345),
    ("其他", "小游戏合集", "休闲", "xiaoyouxi.w3x", 2_048),
    ("其他", "地图包", "压缩包", "ditubao.rar", 5_000),
]


def hash_password(password: str, salt: bytes, iterations: int = HASH_ITERATIONS) -> str:
    return hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, iterations).hex()


def make_account(password: str, schemes) -> dict:
    salt = secrets.token_bytes(16)
    return {
        "salt": salt.hex(),
        "iterations": HASH_ITERATIONS,
        "hash": hash_password(password, salt),
        "schemes": [{"name": name, "pairs": [list(pair) for pair in pairs]} for name, pairs in schemes],
    }


def check_password(account: dict, password: str) -> bool:
    expected = bytes.fromhex(account["hash"])
    got = bytes.fromhex(hash_password(password, bytes.fromhex(account["salt"]), int(account["iterations"])))
    return hmac.compare_digest(expected, got)


def map_bytes(name: str, size: int) -> bytes:
    """A small deterministic map file: the 512-byte "HM3W" header of a map, then a repeated pattern."""
    encoded = name.encode("utf-8")[:400]
    header = b"HM3W" + struct.pack("<I", 0) + encoded + b"\0" + struct.pack("<II", 0, 12)
    header = header.ljust(512, b"\0")
    block = bytearray()
    counter = 0
    while len(block) < 65536:
        block += hashlib.sha256(encoded + counter.to_bytes(4, "little")).digest()
        counter += 1
    data = bytearray(header[:size])
    while len(data) < size:
        data += block[: size - len(data)]
    return bytes(data)


def write_map(folder: Path, file_name: str, name: str, size: int) -> None:
    (folder / "maps").mkdir(parents=True, exist_ok=True)
    (folder / "maps" / file_name).write_bytes(map_bytes(name, size))


def large_map_entry(size: int) -> dict:
    return {"category": "其他", "name": f"大地图{size}", "note": "测速", "file": f"large-{size}.w3x"}


def ensure(folder: Path, large_map_size: Optional[int] = None) -> None:
    """Writes the default data set into folder unless it already holds one; adds a large map when asked."""
    folder.mkdir(parents=True, exist_ok=True)
    service_file = folder / "service.json"
    if not service_file.exists():
        maps = []
        for category, name, note, file_name, size in DEFAULT_MAPS:
            write_map(folder, file_name, name, size)
            maps.append({"category": category, "name": name, "note": note, "file": file_name})
        service = {
            "links": [list(link) for link in DEFAULT_LINKS],
            "catalogue": "{base}/war3/longdate/maps.asp",
            "news": {**DEFAULT_NEWS, "items": [list(item) for item in DEFAULT_NEWS["items"]]},
            "maps": maps,
        }
        accounts = {name: make_account(password, schemes) for name, password, schemes in DEFAULT_ACCOUNTS}
        _write_json(folder / "accounts.json", accounts)
        _write_json(service_file, service)
    if large_map_size:
        service = load_json(service_file)
        entry = large_map_entry(large_map_size)
        if not (folder / "maps" / entry["file"]).exists():
            write_map(folder, entry["file"], entry["name"], large_map_size)
        if all(m["file"] != entry["file"] for m in service["maps"]):
            # Before the last entry: the catalogue keeps ending in its ".rar" address.
            service["maps"].insert(max(0, len(service["maps"]) - 1), entry)
            _write_json(service_file, service)


def load_json(path: Path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def _write_json(path: Path, value) -> None:
    tmp = path.with_suffix(".tmp")
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=2)
    os.replace(tmp, path)
