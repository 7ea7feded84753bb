# The lit grid of bench_render: 2,000 static objects of ten meshes (cubes,
# spheres, capsules, cylinders) and ten materials in rows of 50, one spot
# light casting shadows, depth fog. Our engine's axes are left-handed (+z
# forward), Godot's right-handed (-z forward): positions have z negated.
#
# Draws WARM frames, then times FRAMES frames and prints
#   peer: godot frame_ms MS adapter NAME
# and quits; with --peer-shot=FILE it saves the last frame as a PNG first.
extends Spatial

const OBJECTS = 2000
const WARM = 30
const FRAMES = 60

var frame = 0
var started = 0
var shot = ""


func _ready():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--peer-shot="):
			shot = arg.substr(12)
	Engine.target_fps = 0
	OS.vsync_enabled = false
	var camera = Camera.new()
	camera.translation = Vector3(0, 12, 45)
	camera.rotation_degrees = Vector3(-15, 0, 0)
	camera.fov = 60
	camera.near = 0.3
	camera.far = 200
	add_child(camera)
	camera.current = true

	var spot = SpotLight.new()
	spot.translation = Vector3(0, 25, -10)
	spot.rotation_degrees = Vector3(-70, 0, 0)
	spot.spot_angle = 35
	spot.spot_range = 60
	spot.light_energy = 2
	spot.shadow_enabled = true
	add_child(spot)

	var env = Environment.new()
	env.background_mode = Environment.BG_COLOR
	env.background_color = Color(0, 0, 0)
	env.ambient_light_color = Color(0.212, 0.227, 0.259)
	env.fog_enabled = true
	env.fog_color = Color(0.5, 0.5, 0.5)
	env.fog_depth_enabled = true
	env.fog_depth_begin = 0
	env.fog_depth_end = 200
	env.fog_depth_curve = 1.0
	var world_env = WorldEnvironment.new()
	world_env.environment = env
	add_child(world_env)

	var meshes = []
	for i in range(10):
		var kind = i % 4
		var m
		if kind == 0:
			m = CubeMesh.new()
			m.size = Vector3(1, 1, 1)
		elif kind == 1:
			m = SphereMesh.new()
			m.radius = 0.5
			m.height = 1
			m.radial_segments = 24
			m.rings = 16
		elif kind == 2:
			m = CapsuleMesh.new()
			m.radius = 0.5
			m.mid_height = 1
			m.radial_segments = 24
			m.rings = 8
		else:
			m = CylinderMesh.new()
			m.top_radius = 0.5
			m.bottom_radius = 0.5
			m.height = 2
			m.radial_segments = 24
			m.rings = 0
		meshes.append(m)
	var materials = []
	for i in range(10):
		var mat = SpatialMaterial.new()
		mat.albedo_color = Color(0.3 + 0.07 * i, 0.5, 0.9 - 0.06 * i)
		materials.append(mat)

	var rnd = RandomNumberGenerator.new()
	rnd.seed = 7
	for i in range(OBJECTS):
		var block = MeshInstance.new()
		var gx = i % 50
		var gz = i / 50
		block.translation = Vector3(-75.0 + gx * 3, rnd.randf_range(0.0, 2.0), -(-20.0 + gz * 3))
		var mesh = i % 10
		# Godot's capsule lies along z; ours stands.
		var stand = 90 if mesh % 4 == 2 else 0
		block.rotation_degrees = Vector3(stand, rnd.randf_range(0.0, 360.0), 0)
		block.mesh = meshes[mesh]
		block.material_override = materials[(mesh + (i / 700) % 2) % 10]
		add_child(block)


func _process(_delta):
	frame += 1
	if frame == WARM:
		started = OS.get_ticks_usec()
	elif frame == WARM + FRAMES:
		var ms = (OS.get_ticks_usec() - started) / 1000.0 / FRAMES
		if shot != "":
			var image = get_viewport().get_texture().get_data()
			image.flip_y()
			image.save_png(shot)
		print("peer: godot frame_ms %.3f adapter %s" % [ms, VisualServer.get_video_adapter_name()])
		get_tree().quit()
