return { { name = "Sound", icon = "speaker" }, { name = "Controls", icon = "pad", short = "Keys" } }
